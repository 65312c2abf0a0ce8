#include "dos/printer.h"

namespace zorvane {
namespace {

// Where the bytes go without ZORVANE_PRINTER, and the words diagnostics
// use for them: piped to lp on POSIX; on Windows a raw job on the default
// printer through the spooler, handed over where lp's exit is waited for.
// Plain texts: nothing of the printer is allocated before it is used.
struct Route {
  const char* program;      // as diagnostics name it
  const char* not_started;  // after "PROGRAM (no ZORVANE_PRINTER is set)"
  const char* pipe;         // a failed write, before the reason
  const char* not_ended;    // a failed wait_child, before the reason
};
constexpr Route kLp = {"lp", " could not be started: ", "the pipe to lp: ", "waiting for lp: "};
constexpr Route kSpoolerJob = {"the default printer", " could not be reached: ",
                                 "the default printer (no ZORVANE_PRINTER is set): ",
                                 "the default printer (no ZORVANE_PRINTER is set): the job could not be ended: "};
const Route& route() { return default_printer_is_spooled() ? kSpoolerJob : kLp; }
std::string route_shown() { return std::string(route().program) + " (no ZORVANE_PRINTER is set)"; }

DosError reach(Printer& p) {
  p.reached = true;
  std::string device;
  if (host().get_env("ZORVANE_PRINTER", &device) && !device.empty()) {
    if (!p.out.open_append_host(device)) return kDosOk;
    p.failure = "the printer device (ZORVANE_PRINTER) " + p.out.failure();
    return kDosPrinterError;
  }
  int fd = -1;
  int e = default_printer_is_spooled() ? host().open_default_printer(&fd, &p.pid)
                                       : host().spawn_writer({kLp.program}, &fd, &p.pid);
  if (e != 0) {
    p.failure = route_shown() + route().not_started + host().error_text(e);
    return kDosPrinterError;
  }
  p.out.adopt_for_writing(fd, route().program);
  return kDosOk;
}

// The device the bytes go to, as a diagnostic names it.
std::string device_failure(const Printer& p) {
  return p.pid >= 0 ? route().pipe + p.out.reason() : "the printer device " + p.out.failure();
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
      p.failure = route().not_ended + host().error_text(we);
      return kDosPrinterError;
    }
    if (status != 0) {
      p.failure = status == 127 ? route_shown() + " was not found"
                                : std::string(route().program) + " exited with status " + std::to_string(status);
      return kDosPrinterError;
    }
  }
  return e ? kDosPrinterError : kDosOk;
}

}  // namespace zorvane
