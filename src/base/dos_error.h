// DOS error numbers: what the fatal error line and the exit code report. A
// type of its own, so that a host errno (a plain int) cannot pass for one;
// the platform maps the one to the other in one place (dos/host_error.h).
#ifndef ZORVANE_BASE_DOS_ERROR_H_
#define ZORVANE_BASE_DOS_ERROR_H_

#include <iosfwd>

namespace zorvane {

struct DosError {
  int number = 0;  // 0: no error
  constexpr explicit operator bool() const { return number != 0; }
  friend constexpr bool operator==(DosError, DosError) = default;
};

// "DOS error 5", for test failures and diagnostics.
std::ostream& operator<<(std::ostream& os, DosError e);

inline constexpr DosError kDosOk{0};
inline constexpr DosError kDosFileNotFound{2};
inline constexpr DosError kDosPathNotFound{3};
inline constexpr DosError kDosTooManyOpen{4};
inline constexpr DosError kDosAccessDenied{5};
inline constexpr DosError kDosReadPastEnd{100};  // a read found less than it asked for
inline constexpr DosError kDosDiskFull{101};
inline constexpr DosError kDosWriteProtected{150};
inline constexpr DosError kDosNotReady{152};
inline constexpr DosError kDosPrinterError{160};
inline constexpr DosError kDosHardwareFault{162};
inline constexpr DosError kDosOutOfMemory{203};

}  // namespace zorvane

#endif  // ZORVANE_BASE_DOS_ERROR_H_
