// The screen (standard output) and the system clock.
#ifndef ZORVANE_PLATFORM_CONSOLE_H_
#define ZORVANE_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

#include "base/dos_error.h"
#include "platform/host.h"

namespace zorvane {

// Writes bytes to the screen. Returns kDosOk or a DOS error (101 for a
// closed pipe or full disk); *why, when given, gets the host's reason.
DosError screen_write(std::string_view bytes, std::string* why = nullptr);
// Today's local date. Returns kDosOk or a DOS error (*why as above).
DosError system_date(HostDate* date, std::string* why = nullptr);

// One diagnostic line on standard error, "PROG: warning: TEXT" or
// "PROG: error: TEXT" (PROG is "zorvane" when the program's name is empty):
// what a sysop needs to put a slip right. It never reaches standard output,
// and a failure to write it changes nothing.
enum class Severity { kWarning, kError };
void write_diagnostic(const std::string& prog, Severity severity, const std::string& text);
// Break key: SIGINT ends the run at once with exit code 255; SIGPIPE is
// ignored so that a closed pipe is a failed write.
void install_signal_handlers();

}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_CONSOLE_H_
