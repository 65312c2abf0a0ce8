#include "base/text_helpers.h"

namespace zorvane {

bool equal_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

std::string TOUPPER(std::string X) {
  for (char& c : X) c = ascii_upper(c);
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
    if (c == ':' || c == '\\') return "";
    if (c == '.') return NAME.substr(i - 1);
  }
  return "";
}

}  // namespace zorvane
