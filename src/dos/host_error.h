// Host errno values in DOS terms: the one place where the two meet.
#ifndef ZORVANE_DOS_HOST_ERROR_H_
#define ZORVANE_DOS_HOST_ERROR_H_

#include "base/dos_error.h"

namespace zorvane {

// Maps a host errno to its DOS error number. On a write, EPIPE is a full
// disk (101) like ENOSPC; elsewhere it is a hardware fault. A link on the
// way that the run does not follow (kUntrustedLink) is access denied (5).
DosError dos_error(int host_errno, bool on_write = false);

}  // namespace zorvane

#endif  // ZORVANE_DOS_HOST_ERROR_H_
