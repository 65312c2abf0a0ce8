// The part of the console that differs by operating system (console_posix.cc,
// console_windows.cc): the signal handlers, the standard streams, and
// removing a file from inside a handler.
#ifndef ZORVANE_OS_CONSOLE_OS_H_
#define ZORVANE_OS_CONSOLE_OS_H_

namespace zorvane {

// Break key: SIGINT ends the run at once with exit code 255; SIGTERM and
// SIGHUP end it the same way with 128 + the signal's number. Each first
// removes the run's own temporary files (see note_temporary). SIGPIPE and
// SIGXFSZ are ignored, so that a closed pipe or a file size limit is a
// failed write (error 101), not a silent death.
void install_signal_handlers();
// Standard input, output and error that are closed at start are opened on
// /dev/null, so that no file the run opens ever takes their place.
void open_missing_standard_streams();

// Removes the file at a whole host path; safe in a signal handler (no
// allocation, no lock). A failure is ignored: the process is ending.
void remove_at_once(const char* host_path);

}  // namespace zorvane

#endif  // ZORVANE_OS_CONSOLE_OS_H_
