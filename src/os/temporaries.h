// The list of the run's temporary files that a signal handler removes: the
// one piece of a run kept process-wide, since a handler has no other way in.
#ifndef ZORVANE_OS_TEMPORARIES_H_
#define ZORVANE_OS_TEMPORARIES_H_

#include <string>

namespace zorvane {

// The run's own temporary files (a successor while it is written), each by
// its whole host path: removed by the signal handlers (console_os.h), which
// cannot reach the run state. At most a few at once.
void note_temporary(const std::string& whole_path);
void forget_temporary(const std::string& whole_path);
// Removes them all, for an end that cannot unwind (signals, memory ran out).
void remove_temporaries();
// Forgets them all without removing them: a new run starts with none of its own.
void forget_temporaries();

}  // namespace zorvane

#endif  // ZORVANE_OS_TEMPORARIES_H_
