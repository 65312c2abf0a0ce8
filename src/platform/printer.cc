#include "platform/printer.h"

#include "platform/dos_error.h"

namespace zorvane {
namespace {

int reach(Printer& p) {
  p.reached = true;
  std::string device;
  if (host().get_env("ZORVANE_PRINTER", &device) && !device.empty()) {
    return dos_open_append_host(device, &p.out) == 0 ? 0 : kDosPrinterError;
  }
  int fd = -1;
  if (host().spawn_writer({"lp"}, &fd, &p.pid) != 0) return kDosPrinterError;
  p.out.fd = fd;
  p.out.host_path = "lp";
  return 0;
}

}  // namespace

void printer_open(Printer& p) {
  if (p.out.is_open()) host().close(p.out.fd);
  p.out.fd = -1;
  p.reached = false;
  p.pid = -1;
  p.created = true;
}

int printer_write(Printer& p, std::string_view bytes) {
  if (!p.reached) {
    if (int e = reach(p)) return e;
  }
  if (!p.out.is_open()) return kDosPrinterError;
  return dos_write(p.out, bytes.data(), bytes.size()) == 0 ? 0 : kDosPrinterError;
}

int printer_close(Printer& p) {
  if (!p.reached) return 0;
  int e = dos_close(p.out);
  if (p.pid >= 0) {
    int status = 0;
    int we = host().wait_child(p.pid, &status);
    p.pid = -1;
    if (we != 0 || status != 0) return kDosPrinterError;
  }
  return e == 0 ? 0 : kDosPrinterError;
}

}  // namespace zorvane
