// The fatal error line as the user sees it, written out here from its
// documented form, so that tests expect it without the program's formatter.
#ifndef ZORVANE_TESTS_SUPPORT_FATAL_TEXT_H_
#define ZORVANE_TESTS_SUPPORT_FATAL_TEXT_H_

#include <cstdint>
#include <cstdio>
#include <string>

namespace zorvane::testkit {

// "Runtime error NNN at SSSS:OOOO." and its CR LF, for error `number` at
// location code `site` (segment in the high 16 bits, offset in the low).
inline std::string fatal_text(int number, uint32_t site) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Runtime error %03d at %04X:%04X.\r\n", number, static_cast<unsigned>(site >> 16),
                static_cast<unsigned>(site & 0xFFFF));
  return buf;
}

}  // namespace zorvane::testkit

#endif  // ZORVANE_TESTS_SUPPORT_FATAL_TEXT_H_
