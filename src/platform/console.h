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
// Break key: SIGINT ends the run at once with exit code 255; SIGTERM and
// SIGHUP end it the same way with 128 + the signal's number. Each first
// removes the run's own temporary files (see note_temporary). SIGPIPE and
// SIGXFSZ are ignored, so that a closed pipe or a file size limit is a
// failed write (error 101), not a silent death.
void install_signal_handlers();
// Standard input, output and error that are closed at start are opened on
// /dev/null, so that no file the run opens ever takes their place.
void open_missing_standard_streams();

// The run's own temporary files (a successor while it is written): removed
// by the signals above, which cannot reach the run state. At most a few at once.
void note_temporary(const std::string& host_path);
void forget_temporary(const std::string& host_path);
// Removes them all, for an end that cannot unwind (signals, memory ran out).
void remove_temporaries();
// Forgets them all without removing them: a new run starts with none of its own.
void forget_temporaries();

}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_CONSOLE_H_
