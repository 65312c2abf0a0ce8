// Small text functions shared by every layer: the 255-character text bound,
// ASCII case, and the DOS path helpers. Characters are bytes; only "a" to
// "z" (and "A" to "Z") have a case.
#ifndef ZORVANE_BASE_TEXT_HELPERS_H_
#define ZORVANE_BASE_TEXT_HELPERS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvane {

// The system's general text bound: a text built longer keeps its first 255.
inline constexpr size_t kTextLimit = 255;
inline std::string cut_to_255(std::string s) {
  if (s.size() > kTextLimit) s.resize(kTextLimit);
  return s;
}

inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// Equal but for the case of ASCII letters, as DOS compares names.
bool equal_ignoring_case(const std::string& a, const std::string& b);

std::string to_upper(std::string x);
// The first NUM characters of X.
std::string left(const std::string& x, uint8_t num);
// X with a "\" at its end, unless X is empty, already ends in "\", or is full.
std::string fix_path(std::string x);
// The extension (from the last "." on) of the last part of NAME, or "".
std::string extension(const std::string& name);

// Whether a file name (one part, no folder) names a DOS device rather than
// a file, as DOS and Windows read it in any folder: CON, NUL, AUX, PRN,
// COM1 to COM9 or LPT1 to LPT9, in any case, with or without an extension
// ("con.txt", "NUL.X.DIR"), spaces before the extension ignored.
bool is_dos_device_name(const std::string& name);
// The device names, for diagnostics.
inline constexpr const char* kDosDeviceNames = "CON, NUL, AUX, PRN, COM1 to COM9, LPT1 to LPT9";

}  // namespace zorvane

#endif  // ZORVANE_BASE_TEXT_HELPERS_H_
