#include "platform/printer.h"

namespace zorvane {
namespace {

DosError reach(Printer& p) {
  p.reached = true;
  std::string device;
  if (host().get_env("ZORVANE_PRINTER", &device) && !device.empty()) {
    if (!p.out.open_append_host(device)) return kDosOk;
    p.failure = "the printer device (ZORVANE_PRINTER) " + p.out.failure();
    return kDosPrinterError;
  }
  int fd = -1;
  if (int e = host().spawn_writer({"lp"}, &fd, &p.pid)) {
    p.failure = "lp (no ZORVANE_PRINTER is set) could not be started: " + host().error_text(e);
    return kDosPrinterError;
  }
  p.out.adopt_for_writing(fd, "lp");
  return kDosOk;
}

// The device the bytes go to, as a diagnostic names it.
std::string device_failure(const Printer& p) {
  return p.pid >= 0 ? "the pipe to lp: " + p.out.reason() : "the printer device " + p.out.failure();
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
      p.failure = "waiting for lp: " + host().error_text(we);
      return kDosPrinterError;
    }
    if (status != 0) {
      p.failure = status == 127 ? std::string("lp (no ZORVANE_PRINTER is set) was not found")
                                : "lp exited with status " + std::to_string(status);
      return kDosPrinterError;
    }
  }
  return e ? kDosPrinterError : kDosOk;
}

}  // namespace zorvane
