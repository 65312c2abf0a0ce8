#include "platform/console.h"

#include <signal.h>
#include <unistd.h>

#include "platform/dos_error.h"

namespace zorvane {
namespace {
void on_break(int) { ::_exit(255); }
}  // namespace

int screen_write(std::string_view bytes) {
  int e = host().write_stdout(bytes.data(), bytes.size());
  return e != 0 ? dos_error(e, true) : 0;
}

int system_date(HostDate* date) {
  int e = host().today(date);
  return e != 0 ? dos_error(e) : 0;
}

void install_signal_handlers() {
  struct sigaction sa = {};
  sa.sa_handler = on_break;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace zorvane
