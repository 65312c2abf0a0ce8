// The console's POSIX side: signal handlers, the standard streams, and
// removing a temporary file from a handler.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "os/console_os.h"
#include "os/temporaries.h"

namespace zorvane {
namespace {

// While the run puts its files in place, a signal only says how the run is
// to end once they are all there.
void on_break(int signal) {
  if (signals_held()) return record_held_signal(128 + signal);
  remove_temporaries();
  ::_exit(255);
}

void on_termination(int signal) {
  if (signals_held()) return record_held_signal(128 + signal);
  remove_temporaries();
  ::_exit(128 + signal);
}

}  // namespace

void remove_at_once(const char* host_path) { ::unlink(host_path); }

void open_missing_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

void install_signal_handlers() {
  struct sigaction sa = {};
  sa.sa_handler = on_break;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  sa.sa_handler = on_termination;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace zorvane
