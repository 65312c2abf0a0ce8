// The printer stream. It is created at the start of every run, but the
// device is reached only when its first byte is written, so a run without -p
// never touches it. With ZORVANE_PRINTER set, that file or device is opened
// for appending; otherwise the bytes are piped to `lp`, whose exit status is
// checked when the printer is closed (on Windows they go raw to the default
// printer, as one spooler job ended at the close). Any failure is DOS error 160.
#ifndef ZORVANE_DOS_PRINTER_H_
#define ZORVANE_DOS_PRINTER_H_

#include <string>
#include <string_view>

#include "base/dos_error.h"
#include "dos/dos_file.h"

namespace zorvane {

struct Printer {
  bool reached = false;  // the first byte was written: the device is open (or failed to open)
  DosFile out;           // the device file, or the pipe to lp
  int pid = -1;          // lp, or the spooler job, when not a device
  std::string failure;   // what failed, for diagnostics: the device or lp, and why
};

void printer_open(Printer& p);
// Returns kDosOk or 160.
DosError printer_write(Printer& p, std::string_view bytes);
// Closes the device (waiting for lp). Returns kDosOk or 160.
DosError printer_close(Printer& p);
// The last failure in words ("the printer device /dev/lp0: ...", "lp exited with status 1").
std::string printer_failure(const Printer& p);

}  // namespace zorvane

#endif  // ZORVANE_DOS_PRINTER_H_
