#include "dos/console.h"

#include "dos/host_error.h"

namespace zorvane {
DosError screen_write(std::string_view bytes, std::string* why) {
  int e = host().write_stdout(bytes.data(), bytes.size());
  if (e != 0 && why != nullptr) *why = host().error_text(e);
  return dos_error(e, true);
}

DosError system_date(HostDate* date, std::string* why) {
  int e = host().today(date);
  if (e != 0 && why != nullptr) *why = host().error_text(e);
  return dos_error(e);
}

void write_diagnostic(const std::string& prog, Severity severity, const std::string& text) {
  std::string line = (prog.empty() ? std::string("zorvane") : prog) +
                     (severity == Severity::kError ? ": error: " : ": warning: ") + text + "\n";
  host().write_stderr(line.data(), line.size());
}

}  // namespace zorvane
