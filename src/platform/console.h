// The screen (standard output) and the system clock.
#ifndef ZORVANE_PLATFORM_CONSOLE_H_
#define ZORVANE_PLATFORM_CONSOLE_H_

#include <string_view>

#include "platform/host.h"

namespace zorvane {

// Writes bytes to the screen. Returns 0 or a DOS error (101 for a closed pipe or full disk).
int screen_write(std::string_view bytes);
// Today's local date. Returns 0 or a DOS error.
int system_date(HostDate* date);
// Break key: SIGINT ends the run at once with exit code 255; SIGPIPE is
// ignored so that a closed pipe is a failed write.
void install_signal_handlers();

}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_CONSOLE_H_
