// The screen (standard output) and the system clock.
#ifndef ZORVANE_PLATFORM_CONSOLE_H_
#define ZORVANE_PLATFORM_CONSOLE_H_

#include <string_view>

#include "base/dos_error.h"
#include "platform/host.h"

namespace zorvane {

// Writes bytes to the screen. Returns kDosOk or a DOS error (101 for a closed pipe or full disk).
DosError screen_write(std::string_view bytes);
// Today's local date. Returns kDosOk or a DOS error.
DosError system_date(HostDate* date);
// Break key: SIGINT ends the run at once with exit code 255; SIGPIPE is
// ignored so that a closed pipe is a failed write.
void install_signal_handlers();

}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_CONSOLE_H_
