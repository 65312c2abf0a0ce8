// The ways a run ends before its normal end, as one exception type caught
// only in main: the fatal error line ("Runtime error NNN at XXXX:YYYY."),
// the early ends whose message is already written, and the break key.
#ifndef ZORVANE_PLATFORM_RUN_END_H_
#define ZORVANE_PLATFORM_RUN_END_H_

#include <cstdint>
#include <string>

#include "platform/sites.h"

namespace zorvane {

struct RunEnd {
  enum class Kind { kFatal, kEarly };
  Kind kind = Kind::kEarly;
  int exit_code = 0;
  int error_number = 0;  // kFatal only
  Site site = Site::kNone;  // kFatal only
};

// Ends the run with the fatal error line for DOS error `number` at `site`.
[[noreturn]] void fatal(int number, Site site);
// Ends the run with a host errno, mapped to its DOS number.
[[noreturn]] void fatal_errno(int host_errno, Site site, bool on_write = false);
// Ends the run after its message was written (invalid parameter, missing
// configuration file, report file that cannot be created): exit code 1.
[[noreturn]] void early_end();

// "Runtime error 101 at 0301:0001."
std::string fatal_line(int number, Site site);

}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_RUN_END_H_
