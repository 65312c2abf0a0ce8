#include "base/text_helpers.h"

namespace zorvane {

bool equal_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

std::string to_upper(std::string x) {
  for (char& c : x) c = ascii_upper(c);
  return x;
}

std::string left(const std::string& x, uint8_t num) { return x.substr(0, num); }

std::string fix_path(std::string x) {
  if (!x.empty() && x.back() != '\\' && x.size() < kTextLimit) x += '\\';
  return x;
}

std::string extension(const std::string& name) {
  for (size_t i = name.size(); i > 0; --i) {
    char c = name[i - 1];
    if (c == ':' || c == '\\') return "";
    if (c == '.') return name.substr(i - 1);
  }
  return "";
}

}  // namespace zorvane
