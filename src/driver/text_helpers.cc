/*
 * Plain byte-by-byte text functions that keep no state: each returns a new string and leaves the
 * caller's own text unchanged.
 */
#include "driver/text_helpers.h"

#include "driver/records.h"

namespace zorvane {

std::string TOUPPER(std::string X) {
  for (char& c : X) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return X;
}

std::string LEFT(const std::string& X, uint8_t NUM) { return X.substr(0, NUM); }

std::string FIX_PATH(std::string X) {
  if (!X.empty() && X.back() != '\\' && X.size() < kTextLimit) X += '\\';
  return X;
}

std::string EXTENSION(const std::string& NAME) {
  for (size_t i = NAME.size(); i > 0; --i) {
    char c = NAME[i - 1];
    // A separator met before any dot ends the search: "C:\A.B\FILE" gives "", not ".B\FILE".
    if (c == ':' || c == '\\') return "";
    if (c == '.') return NAME.substr(i - 1);
  }
  return "";
}

}  // namespace zorvane
