/*
 * Turns a host errno into a DOS error through one switch, where several errnos share a number and
 * only EPIPE depends on whether the call was a write.
 */
#include "dos/host_error.h"

#include <cerrno>

#include "os/host.h"

namespace zorvane {

DosError dos_error(int e, bool on_write) {
  switch (e) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return kDosPathNotFound;
    case EMFILE: case ENFILE: return kDosTooManyOpen;
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: case EEXIST: return kDosAccessDenied;
    case EROFS: return kDosWriteProtected;
    case ENXIO: case ENODEV: return kDosNotReady;
    case ENOSPC: case EFBIG: return kDosDiskFull;
#ifdef EDQUOT  // not on Windows
    case EDQUOT: return kDosDiskFull;
#endif
    case EPIPE: return on_write ? kDosDiskFull : kDosHardwareFault;
    case ENOMEM: return kDosOutOfMemory;
    case kUntrustedLink: return kDosAccessDenied;  // a name the run does not trust
    // An errno not listed, such as EIO, ends here, so an unknown failure still counts as one.
    default: return kDosHardwareFault;
  }
}

}  // namespace zorvane
