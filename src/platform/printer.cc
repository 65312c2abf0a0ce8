#include "platform/printer.h"

namespace zorvane {
namespace {

DosError reach(Printer& p) {
  p.reached = true;
  std::string device;
  if (host().get_env("ZORVANE_PRINTER", &device) && !device.empty()) {
    return p.out.open_append_host(device) ? kDosPrinterError : kDosOk;
  }
  int fd = -1;
  if (host().spawn_writer({"lp"}, &fd, &p.pid) != 0) return kDosPrinterError;
  p.out.adopt_for_writing(fd, "lp");
  return kDosOk;
}

}  // namespace

void printer_open(Printer& p) {
  p.out = DosFile();  // a device left open is closed unchecked
  p.reached = false;
  p.pid = -1;
}

DosError printer_write(Printer& p, std::string_view bytes) {
  if (!p.reached) {
    if (DosError e = reach(p)) return e;
  }
  if (!p.out.is_open()) return kDosPrinterError;
  return p.out.write(bytes.data(), bytes.size()) ? kDosPrinterError : kDosOk;
}

DosError printer_close(Printer& p) {
  if (!p.reached) return kDosOk;
  DosError e = p.out.close();
  if (p.pid >= 0) {
    int status = 0;
    int we = host().wait_child(p.pid, &status);
    p.pid = -1;
    if (we != 0 || status != 0) return kDosPrinterError;
  }
  return e ? kDosPrinterError : kDosOk;
}

}  // namespace zorvane
