/*
 * Ends a run by throwing a filled-in RunEnd, both fatal paths meeting in fatal(), and formats the
 * fatal line separately.
 */
#include "platform/run_end.h"

#include <cstdio>

#include "platform/dos_error.h"

namespace zorvane {

void fatal(int number, Site site) {
  RunEnd e;
  e.kind = RunEnd::Kind::kFatal;
  e.exit_code = number;
  e.error_number = number;
  e.site = site;
  throw e;
}

void fatal_errno(int host_errno, Site site, bool on_write) {
  fatal(dos_error(host_errno, on_write), site);
}

void early_end() {
  RunEnd e;
  e.kind = RunEnd::Kind::kEarly;
  e.exit_code = 1;
  throw e;
}

std::string fatal_line(int number, Site site) {
  char buf[64];
  uint32_t code = static_cast<uint32_t>(site);
  // The remainder drops the thousands and the padding fills to three digits: 5 and 1005 both print
  // as 005.
  std::snprintf(buf, sizeof buf, "Runtime error %03d at %04X:%04X.", number % 1000,
                static_cast<unsigned>(code >> 16), static_cast<unsigned>(code & 0xFFFF));
  return buf;
}

}  // namespace zorvane
