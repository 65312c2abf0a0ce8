#include "dos/board_lock.h"

#include <cerrno>
#include <cstdint>

#include "base/run_end.h"
#include "dos/console.h"
#include "dos/host_error.h"
#include "dos/path_resolver.h"
#include "os/host.h"
#include "os/host_paths.h"

namespace zorvane {
namespace {

// How often a lock held by another process is tried again while it is waited for.
constexpr unsigned kLockPollMs = 50;

// Tries the lock on `fd` again until it is had or `wait_seconds` have passed
// on the host's steady clock since the first try failed (EWOULDBLOCK then).
int wait_for_lock(int fd, unsigned wait_seconds, int* handle) {
  uint64_t start = 0, now = 0;
  if (int e = host().steady_ms(&start)) return e;
  const uint64_t wait_ms = static_cast<uint64_t>(wait_seconds) * 1000;
  for (;;) {
    if (int e = host().sleep_ms(kLockPollMs)) return e;
    int e = host().try_lock(fd, handle);
    if (e != EWOULDBLOCK) return e;
    if (int ce = host().steady_ms(&now)) return ce;
    if (now - start >= wait_ms) return EWOULDBLOCK;
  }
}

bool cannot_lock(int e) { return e == ENOLCK || e == EOPNOTSUPP || e == ENOSYS || e == EINVAL; }

}  // namespace

BoardLock::~BoardLock() {
  if (handle_ >= 0) host().unlock(handle_);
  if (fd_ >= 0) host().close(fd_);
}

void BoardLock::take(const std::string& config_path, unsigned wait_seconds, const std::string& prog) {
  const std::string in = host_folder_of(config_path);
  std::string folder = shown_host_path(in.empty() ? std::string(".") : in);
  if (folder.size() > 1 && is_host_separator(folder.back())) folder.pop_back();
  const std::string where = "the board (" + folder + ")";
  if (int e = host().open_lock_target(config_path, &fd_)) {
    fatal(dos_error(e), Site::kHistoryLock, "opening " + where + " to lock it: " + host().error_text(e));
  }
  int e = host().try_lock(fd_, &handle_);
  if (e == EWOULDBLOCK) {
    const std::string holder = host().lock_holder(fd_);
    const std::string wait = std::to_string(wait_seconds);
    write_diagnostic(prog, Severity::kWarning,
                     where + " is locked by " + (holder.empty() ? std::string("another process") : holder) +
                         "; waiting up to " + wait + " s (ZORVANE_LOCK_WAIT)");
    if (wait_seconds > 0) e = wait_for_lock(fd_, wait_seconds, &handle_);
    if (e == EWOULDBLOCK) {
      handle_ = -1;
      const std::string still = host().lock_holder(fd_);
      fatal(kDosAccessDenied, Site::kHistoryLock,
            where + " is still locked after " + wait + " s, by " +
                (still.empty() ? std::string("another process (the host does not tell which)") : still) +
                "; another history run, or any process that can read the board's folder, may hold it");
    }
  }
  if (e == 0) {
    // The lock is held by a descriptor of its own: the folder's may go.
    host().close(fd_);
    fd_ = -1;
    return;
  }
  handle_ = -1;
  if (cannot_lock(e)) {
    write_diagnostic(prog, Severity::kWarning, where + " cannot be locked here; going on unlocked");
    return;
  }
  fatal(dos_error(e), Site::kHistoryLock, "locking " + where + ": " + host().error_text(e));
}

}  // namespace zorvane
