// The part of the console that differs by operating system: removing a file
// from inside a break or termination handler (console_posix.cc,
// console_windows.cc). Only the console's own files include it.
#ifndef ZORVANE_PLATFORM_CONSOLE_OS_H_
#define ZORVANE_PLATFORM_CONSOLE_OS_H_

namespace zorvane {

// Removes the file at a whole host path; safe in a signal handler (no
// allocation, no lock). A failure is ignored: the process is ending.
void remove_at_once(const char* host_path);

}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_CONSOLE_OS_H_
