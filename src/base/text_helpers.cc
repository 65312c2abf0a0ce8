/*
 * Works on bytes alone, without the locale or the disk, so a name gives the same answer on every
 * host.
 */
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

bool is_dos_device_name(const std::string& name) {
  // The first dot ends the base: "AUX.X.DIR" is tested as "AUX". Without a dot, npos keeps the
  // whole name.
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  base = to_upper(base);
  if (base == "CON" || base == "NUL" || base == "AUX" || base == "PRN") return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9';
}

std::string extension(const std::string& name) {
  // i stays one past the character, so the unsigned count ends at 0 without wrapping. A separator
  // met before a dot means the dot is a folder's: "C:\LISTS.OLD\AREAS" gives "".
  for (size_t i = name.size(); i > 0; --i) {
    char c = name[i - 1];
    if (c == ':' || c == '\\') return "";
    if (c == '.') return name.substr(i - 1);
  }
  return "";
}

}  // namespace zorvane
