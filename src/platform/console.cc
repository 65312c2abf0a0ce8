#include "platform/console.h"

#include <signal.h>
#include <unistd.h>

#include "platform/host_error.h"

namespace zorvane {
namespace {
void on_break(int) { ::_exit(255); }
}  // namespace

DosError screen_write(std::string_view bytes) { return dos_error(host().write_stdout(bytes.data(), bytes.size()), true); }

DosError system_date(HostDate* date) { return dos_error(host().today(date)); }

void install_signal_handlers() {
  struct sigaction sa = {};
  sa.sa_handler = on_break;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace zorvane
