// Test seam over the host: forwards every operation to another host, counts
// them and logs each one (what it was done to and how it ended), and can make
// the N-th one fail with a chosen errno (or cut a read short, or run a hook
// such as killing the process). It can also capture standard output instead
// of passing it on.
#ifndef ZORVANE_TESTS_SUPPORT_FAULT_HOST_H_
#define ZORVANE_TESTS_SUPPORT_FAULT_HOST_H_

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "os/host.h"
#include "tests/support/host_wrapper.h"

namespace zorvane {

// One operation as a FaultHost saw it.
struct LoggedOp {
  HostOp op = HostOp::kStat;
  // The path it was done to: for an operation on a descriptor, the path the
  // descriptor was opened as ("lp" for the printer's pipe or spooler job);
  // for a rename, the old name; for the clock, the call ("today",
  // "local_date", "local_now", "steady" or "sleep"); "" for standard output.
  std::string path;
  std::string to;    // a rename's new name
  int fd = -1;       // the descriptor it opened or used, -1 for none
  int result = 0;    // 0, or the errno it failed with (an injected one too)
  size_t got = 0;    // the bytes a read delivered
};

class FaultHost : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;

  // Operation number `n` (1-based, counting every operation) fails with `err`.
  // For a read, err == 0 means a short read: half the bytes (at least one less).
  void fail_at(long n, int err) {
    fail_at_ = n;
    fail_errno_ = err;
  }
  // Called before every operation with its number and kind; may throw or exit.
  std::function<void(long, HostOp)> before_op;
  // When true, standard output goes to `captured` instead of the inner host.
  bool capture_stdout = false;
  std::string captured;
  // Standard error is always kept here, and passed on when `pass_stderr` is set.
  std::string captured_err;
  bool pass_stderr = false;
  // Environment overrides (tests must not change the process environment).
  std::vector<std::pair<std::string, std::string>> env;
  bool env_only = false;  // true: variables not in `env` are unset
  // Fixed date for today() when year != 0.
  HostDate fixed_today;

  long operations() const { return count_; }
  // Every operation so far, in order: entry k - 1 is operation number k.
  const std::vector<LoggedOp>& log() const { return log_; }
  bool injected() const { return injected_; }

  int open_read(const std::string& path, int* fd) override;
  int open_write(const std::string& path, WriteMode mode, int* fd) override;
  int read(int fd, void* buf, size_t n, size_t* got) override;
  int write(int fd, const void* buf, size_t n) override;
  int seek(int fd, uint64_t offset) override;
  int fstat(int fd, HostStat* st) override;
  int fsync(int fd) override;
  int close(int fd) override;
  int stat(const std::string& path, HostStat* st) override;
  int change_dir(const std::string& path) override;
  int list_dir(const std::string& path, std::vector<std::string>* names) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int write_stdout(const void* buf, size_t n) override;
  int spawn_writer(const std::vector<std::string>& argv, int* fd, int* pid) override;
  // Counted as a spawn, as the printer's other way to its device.
  int open_default_printer(int* fd, int* job) override;
  int wait_child(int pid, int* status) override;
  // Counted as a lock, each attempt.
  int try_lock(int fd, int* lock) override;
  int lstat(const std::string& path, HostStat* st) override;
  int real_path(const std::string& path, std::string* resolved) override;
  // Counted as a stat, as the two above.
  int read_link(const std::string& path, std::string* target) override;
  int chmod(int fd, unsigned mode) override;
  int chown(int fd, unsigned uid, unsigned gid) override;
  int unlock(int lock) override;
  int today(HostDate* date) override;
  int local_now(HostDateTime* now) override;
  int local_date(int64_t time, HostDate* date) override;
  // Counted as the clock, as the two above.
  int steady_ms(uint64_t* ms) override;
  int sleep_ms(unsigned ms) override;
  int sync_file_system(const std::string& path) override;
  int sync_folder(const std::string& path) override;
  int open_lock_target(const std::string& config_path, int* fd) override;
  int truncate(int fd, uint64_t size) override;
  int write_waiting(int fd, const void* buf, size_t n, unsigned wait_ms) override;
  bool get_env(const std::string& name, std::string* value) override;
  void write_stderr(const void* buf, size_t n) override;

 private:
  // Counts and logs one operation; returns the errno to fail it with, or 0.
  int step(HostOp op, const std::string& path, int fd = -1);
  // Records how the operation logged last ended, and returns `result`.
  int done(int result);
  // The path descriptor `fd` was opened as.
  std::string path_of(int fd) const;

  long count_ = 0;
  long fail_at_ = 0;
  int fail_errno_ = 0;
  bool injected_ = false;
  std::vector<LoggedOp> log_;
  std::map<int, std::string> fd_paths_;
  std::map<int, std::string> lock_paths_;  // the path each lock was taken on
};

// Installs a host for the lifetime of a scope.
class ScopedHost {
 public:
  explicit ScopedHost(Host* h) : previous_(set_host(h)) {}
  ~ScopedHost() { set_host(previous_); }
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;

 private:
  Host* previous_;
};

}  // namespace zorvane

#endif  // ZORVANE_TESTS_SUPPORT_FAULT_HOST_H_
