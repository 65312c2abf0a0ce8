// The list of the run's temporary files that a signal handler removes, and
// whether a signal is held over while the run puts its files in place: the
// one piece of a run kept process-wide, since a handler has no other way in.
#ifndef ZORVANE_OS_TEMPORARIES_H_
#define ZORVANE_OS_TEMPORARIES_H_

#include <cstddef>
#include <string>

namespace zorvane {

// A temporary's place in the list (kNoTemporary: none).
using TemporaryId = size_t;
inline constexpr TemporaryId kNoTemporary = static_cast<TemporaryId>(-1);

// The run's own temporary files (report files and successors until they
// are put in place), each by its whole host path: removed by the signal
// handlers (console_os.h), which cannot reach the run state. A temporary is
// noted before it is created, so that no signal can come between the two.
// As many as the run makes; noting and forgetting cost the same for each.
TemporaryId note_temporary(const std::string& whole_path);
void forget_temporary(TemporaryId id);
// Removes them all, for an end that cannot unwind (signals, memory ran out).
void remove_temporaries();
// Forgets them all without removing them: a new run starts with none of its own.
void forget_temporaries();

// While the run puts its files in place a signal must not end it half way:
// from hold_signals() on, a handler only records the exit code it would have
// ended with; release_signals() returns that code (0 when none came) and
// handlers end the process at once again.
void hold_signals();
int release_signals();
// For the handlers: whether signals are held, and the code to end with later.
bool signals_held();
void record_held_signal(int exit_code);

}  // namespace zorvane

#endif  // ZORVANE_OS_TEMPORARIES_H_
