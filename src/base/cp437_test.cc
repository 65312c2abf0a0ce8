/*
 * Checks the conversion from CP437 to UTF-8 against fixed byte strings, with control bytes going
 * through a callback that writes them as JSON escapes.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvane {
namespace {

std::string as_json_escape(std::string_view text) {
  return cp437_to_utf8(text, [](std::string& out, uint8_t b) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  });
}

TEST(Cp437, BytesMapAsIconvMapsThem) {
  // Expected values from `iconv -f CP437 -t UTF-8`.
  struct Case {
    std::string in;
    std::string want;
  };
  // The last input is built with an explicit length of 7, since a plain literal would end at its
  // zero byte.
  const Case cases[] = {
      {"Plain ASCII ~", "Plain ASCII ~"},
      {"\x80\x81\x9B", "\xC3\x87\xC3\xBC\xC2\xA2"},            // Ç ü ¢
      {"\xB0\xC4\xDB", "\xE2\x96\x91\xE2\x94\x80\xE2\x96\x88"},  // ░ ─ █
      {"\xE1\xE3\xFB", "\xC3\x9F\xCF\x80\xE2\x88\x9A"},          // ß π √
      {"\xFE\xFF", "\xE2\x96\xA0\xC2\xA0"},                      // ■ and the no-break space
      {std::string("a\x1b[0m\x00\x7F", 7), "a\\u001b[0m\\u0000\\u007f"},
  };
  for (const Case& c : cases) EXPECT_EQ(as_json_escape(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace zorvane
