#include "platform/printer.h"

namespace zorvane {
namespace {

// Where the bytes go without ZORVANE_PRINTER, and how diagnostics name it:
// piped to lp on POSIX; on Windows a raw job on the default printer, which
// the host runs through the spooler as if it were a program (host.h).
#ifdef _WIN32
constexpr const char* kSpooler = kDefaultPrinterJob;
#else
constexpr const char* kSpooler = "lp";
#endif
const std::string kSpoolerShown = std::string(kSpooler) + " (no ZORVANE_PRINTER is set)";

DosError reach(Printer& p) {
  p.reached = true;
  std::string device;
  if (host().get_env("ZORVANE_PRINTER", &device) && !device.empty()) {
    if (!p.out.open_append_host(device)) return kDosOk;
    p.failure = "the printer device (ZORVANE_PRINTER) " + p.out.failure();
    return kDosPrinterError;
  }
  int fd = -1;
  if (int e = host().spawn_writer({kSpooler}, &fd, &p.pid)) {
#ifdef _WIN32
    p.failure = kSpoolerShown + " could not be reached: " + host().error_text(e);
#else
    p.failure = kSpoolerShown + " could not be started: " + host().error_text(e);
#endif
    return kDosPrinterError;
  }
  p.out.adopt_for_writing(fd, kSpooler);
  return kDosOk;
}

// The device the bytes go to, as a diagnostic names it.
std::string device_failure(const Printer& p) {
#ifdef _WIN32
  if (p.pid >= 0) return kSpoolerShown + ": " + p.out.reason();
#else
  if (p.pid >= 0) return "the pipe to lp: " + p.out.reason();
#endif
  return "the printer device " + p.out.failure();
}

}  // namespace

void printer_open(Printer& p) {
  p.out = DosFile();  // a device left open is closed unchecked
  p.reached = false;
  p.pid = -1;
  p.failure.clear();
}

std::string printer_failure(const Printer& p) { return p.failure.empty() ? "the printer" : p.failure; }

DosError printer_write(Printer& p, std::string_view bytes) {
  if (!p.reached) {
    if (DosError e = reach(p)) return e;
  }
  if (!p.out.is_open()) return kDosPrinterError;
  if (p.out.write(bytes.data(), bytes.size())) {
    p.failure = device_failure(p);
    return kDosPrinterError;
  }
  return kDosOk;
}

DosError printer_close(Printer& p) {
  if (!p.reached) return kDosOk;
  const bool piped = p.pid >= 0;
  DosError e = p.out.close();
  if (e) p.failure = device_failure(p);
  if (piped) {
    int status = 0;
    int we = host().wait_child(p.pid, &status);
    p.pid = -1;
    if (we != 0) {
#ifdef _WIN32
      p.failure = kSpoolerShown + ": the job could not be ended: " + host().error_text(we);
#else
      p.failure = "waiting for lp: " + host().error_text(we);
#endif
      return kDosPrinterError;
    }
    if (status != 0) {
      p.failure = status == 127 ? kSpoolerShown + " was not found"
                                : std::string(kSpooler) + " exited with status " + std::to_string(status);
      return kDosPrinterError;
    }
  }
  return e ? kDosPrinterError : kDosOk;
}

}  // namespace zorvane
