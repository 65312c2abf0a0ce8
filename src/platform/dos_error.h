// Host errors in DOS terms: the error numbers of the fatal error line.
#ifndef ZORVANE_PLATFORM_DOS_ERROR_H_
#define ZORVANE_PLATFORM_DOS_ERROR_H_

namespace zorvane {

inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpen = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosReadPastEnd = 100;  // a read found less than it asked for
inline constexpr int kDosDiskFull = 101;
inline constexpr int kDosWriteProtected = 150;
inline constexpr int kDosNotReady = 152;
inline constexpr int kDosPrinterError = 160;
inline constexpr int kDosHardwareFault = 162;
inline constexpr int kDosOutOfMemory = 203;

// Maps a host errno to its DOS error number. On a write, EPIPE is a full
// disk (101) like ENOSPC; elsewhere it is a hardware fault.
int dos_error(int host_errno, bool on_write = false);

}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_DOS_ERROR_H_
