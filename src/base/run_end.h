// The ways a run ends before its normal end, as one exception type: the
// fatal error line ("Runtime error NNN at XXXX:YYYY.") and the early ends
// whose message is already written. It is caught in one place, run_main
// (driver/run.cc), which writes the fatal line and returns the exit code.
// The break key is not one of them: its signal handler ends the process
// at once with exit code 255 (dos/console.h).
#ifndef ZORVANE_BASE_RUN_END_H_
#define ZORVANE_BASE_RUN_END_H_

#include <string>

#include "base/dos_error.h"
#include "base/sites.h"

namespace zorvane {

struct RunEnd {
  enum class Kind { kFatal, kEarly };
  Kind kind = Kind::kEarly;
  int exit_code = 0;
  DosError error;           // kFatal only
  Site site = Site::kNone;  // kFatal only
  std::string detail;       // kFatal only: the file (DOS name, host path) and the reason, in words
  std::string area;         // the area being scanned or reported when it ended ("" for none)
};

// Ends the run with the fatal error line for DOS error `error` at `site`;
// `detail` says what failed and why, for the diagnostic written before it.
[[noreturn]] void fatal(DosError error, Site site, std::string detail = std::string());
// Ends the run after its message was written (invalid parameter, missing
// configuration file, report file that cannot be created): exit code 1.
[[noreturn]] void early_end();
// The same with another exit code (a signal that came while the run's
// files were put in place: 128 + its number).
[[noreturn]] void end_with(int exit_code);
// "Runtime error 101 at 0301:0001."
std::string fatal_line(DosError error, Site site);

}  // namespace zorvane

#endif  // ZORVANE_BASE_RUN_END_H_
