#include "platform/console.h"

#include <signal.h>
#include <unistd.h>

#include "platform/host_error.h"

namespace zorvane {
namespace {
void on_break(int) { ::_exit(255); }
}  // namespace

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

void install_signal_handlers() {
  struct sigaction sa = {};
  sa.sa_handler = on_break;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace zorvane
