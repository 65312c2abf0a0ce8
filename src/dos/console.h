// The screen (standard output) and the system clock.
#ifndef ZORVANE_DOS_CONSOLE_H_
#define ZORVANE_DOS_CONSOLE_H_

#include <string>
#include <string_view>

#include "base/dos_error.h"
#include "os/host.h"

namespace zorvane {

// Writes bytes to the screen. Returns kDosOk or a DOS error (101 for a
// closed pipe or full disk); *why, when given, gets the host's reason.
DosError screen_write(std::string_view bytes, std::string* why = nullptr);
// Today's local date. Returns kDosOk or a DOS error (*why as above).
DosError system_date(HostDate* date, std::string* why = nullptr);

// One diagnostic line on standard error, "PROG: warning: TEXT" or
// "PROG: error: TEXT" (PROG is "zorvane" when the program's name is empty):
// what a sysop needs to put a slip right. It never reaches standard output,
// and a failure to write it changes nothing. Each control byte of TEXT
// (0x00-0x1F, 0x7F) is written as \xNN, two lower-case hex digits.
enum class Severity { kWarning, kError };
void write_diagnostic(const std::string& prog, Severity severity, const std::string& text);
}  // namespace zorvane

#endif  // ZORVANE_DOS_CONSOLE_H_
