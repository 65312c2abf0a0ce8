/*
 * Throws each ending as a RunEnd by value, so the stack unwinds and local objects are destroyed on
 * the way to the handler.
 */
#include "base/run_end.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace zorvane {

void fatal(DosError error, Site site, std::string detail) {
  RunEnd e;
  e.kind = RunEnd::Kind::kFatal;
  e.exit_code = error.number;
  e.error = error;
  e.site = site;
  e.detail = std::move(detail);
  throw e;
}

void early_end() { end_with(1); }

void end_with(int exit_code) {
  RunEnd e;
  e.kind = RunEnd::Kind::kEarly;
  e.exit_code = exit_code;
  throw e;
}

std::string fatal_line(DosError error, Site site) {
  char buf[64];
  uint32_t code = static_cast<uint32_t>(site);
  // %03d pads and the modulo caps the number: error 5 at 0x03010002 gives "Runtime error 005 at
  // 0301:0002."
  std::snprintf(buf, sizeof buf, "Runtime error %03d at %04X:%04X.", error.number % 1000,
                static_cast<unsigned>(code >> 16), static_cast<unsigned>(code & 0xFFFF));
  return buf;
}

}  // namespace zorvane
