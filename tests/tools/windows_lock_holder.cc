// Holds the history lock on one file (a board's CONFIG.BBS) for a while, as another run would:
//   windows_lock_holder FILE SECONDS
// Says "locked" on standard output once it holds the lock. For the Windows
// break key test (tests/windows_break_test.sh).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "os/host.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: windows_lock_holder FILE SECONDS\n");
    return 2;
  }
  zorvane::Host& h = zorvane::real_host();
  int fd = -1, lock = -1;
  if (int e = h.open_read(argv[1], &fd)) {
    std::fprintf(stderr, "windows_lock_holder: %s: %s\n", argv[1], h.error_text(e).c_str());
    return 1;
  }
  if (int e = h.try_lock(fd, &lock)) {
    std::fprintf(stderr, "windows_lock_holder: lock: %s\n", h.error_text(e).c_str());
    return 1;
  }
  std::printf("locked\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
  h.unlock(lock);
  h.close(fd);
  return 0;
}
