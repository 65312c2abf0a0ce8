// The board's texts are bytes of code page 437; JSON and web pages hold
// UTF-8. One fixed table maps bytes 0x80-0xFF as `iconv -f CP437` does, the
// same on every host.
#ifndef ZORVANE_BASE_CP437_H_
#define ZORVANE_BASE_CP437_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvane {

// The Unicode code point of a CP437 byte 0x80-0xFF (bytes below 0x80 are ASCII).
char32_t cp437_code_point(uint8_t byte);

// Appends code point `c` to `out` as UTF-8.
void append_utf8(std::string& out, char32_t c);

// `text` (CP437) as UTF-8: 0x20-0x7E as they are, 0x80-0xFF through the
// table, and each control byte (0x00-0x1F, 0x7F) as `control` gives it.
template <typename Control>
std::string cp437_to_utf8(std::string_view text, Control control) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F) {
      control(out, b);
    } else if (b < 0x80) {
      out += ch;
    } else {
      append_utf8(out, cp437_code_point(b));
    }
  }
  return out;
}

}  // namespace zorvane

#endif  // ZORVANE_BASE_CP437_H_
