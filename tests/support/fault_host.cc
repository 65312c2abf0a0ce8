/*
 * Passes host operations on to the wrapped host while numbering and logging them, so that a test
 * can make one chosen operation fail. A counted method first calls step(), which logs the
 * operation and may return an error to inject; otherwise the wrapped host is called, and done()
 * stores the outcome in the newest log entry. Opens and spawns record a path per descriptor, which
 * later operations on it use for their own entries. Environment lookups and standard error bypass
 * step(), so they have no number and cannot be made to fail.
 */
#include "tests/support/fault_host.h"

#include <cerrno>

namespace zorvane {

// Numbers start at 1, so the default fail_at_ of 0 never matches. The test is for equality: with
// fail_at_ 3, operation 3 fails and operation 4 goes through again. The return is also 0 for a
// read to be cut short, which lets read() carry on although injected_ is set.
int FaultHost::step(HostOp op, const std::string& path, int fd) {
  ++count_;
  LoggedOp entry;
  entry.op = op;
  entry.path = path;
  entry.fd = fd;
  log_.push_back(std::move(entry));
  // The entry is logged before the hook runs, so a hook that throws leaves this operation last in
  // the log, its result still 0.
  if (before_op) before_op(count_, op);
  if (count_ == fail_at_) {
    injected_ = true;
    // errno 0 asks for a short read; on any other operation it stands for EIO.
    return fail_errno_ == 0 && op != HostOp::kRead ? EIO : fail_errno_;
  }
  return 0;
}

// Writes to the newest entry, so it must run before another step(); a counted method therefore
// calls it on each way out.
int FaultHost::done(int result) {
  log_.back().result = result;
  return result;
}

std::string FaultHost::path_of(int fd) const {
  auto it = fd_paths_.find(fd);
  return it == fd_paths_.end() ? std::string() : it->second;
}

int FaultHost::open_read(const std::string& path, int* fd) {
  if (int e = step(HostOp::kOpenRead, path)) return done(e);
  int e = HostWrapper::open_read(path, fd);
  if (e == 0) {
    fd_paths_[*fd] = path;
    log_.back().fd = *fd;
  }
  return done(e);
}
int FaultHost::open_write(const std::string& path, WriteMode mode, int* fd) {
  if (int e = step(HostOp::kOpenWrite, path)) return done(e);
  int e = HostWrapper::open_write(path, mode, fd);
  if (e == 0) {
    fd_paths_[*fd] = path;
    log_.back().fd = *fd;
  }
  return done(e);
}
int FaultHost::read(int fd, void* buf, size_t n, size_t* got) {
  // Worked out before step() raises count_: with count_ 4 and fail_at_ 5 this is the failing read,
  // while after step() count_ + 1 would be 6. A short read of n = 4096 then asks the host for 2048
  // bytes, and one of n = 1 asks for 0.
  bool fail = count_ + 1 == fail_at_;
  if (int e = step(HostOp::kRead, path_of(fd), fd)) return done(e);
  // A short read: the host delivers fewer bytes than are there.
  int e = HostWrapper::read(fd, buf, fail && fail_errno_ == 0 ? (n > 1 ? n / 2 : 0) : n, got);
  if (e == 0) log_.back().got = *got;
  return done(e);
}
int FaultHost::write(int fd, const void* buf, size_t n) {
  if (int e = step(HostOp::kWrite, path_of(fd), fd)) return done(e);
  return done(HostWrapper::write(fd, buf, n));
}
int FaultHost::seek(int fd, uint64_t offset) {
  if (int e = step(HostOp::kSeek, path_of(fd), fd)) return done(e);
  return done(HostWrapper::seek(fd, offset));
}
int FaultHost::fstat(int fd, HostStat* st) {
  if (int e = step(HostOp::kFstat, path_of(fd), fd)) return done(e);
  return done(HostWrapper::fstat(fd, st));
}
int FaultHost::sync_file_system(const std::string& path) {
  if (int e = step(HostOp::kFsync, path)) return done(e);
  return done(HostWrapper::sync_file_system(path));
}
int FaultHost::sync_folder(const std::string& path) {
  if (int e = step(HostOp::kFsync, path)) return done(e);
  return done(HostWrapper::sync_folder(path));
}
int FaultHost::open_lock_target(const std::string& config_path, int* fd) {
  if (int e = step(HostOp::kOpenRead, config_path)) return done(e);
  int e = HostWrapper::open_lock_target(config_path, fd);
  if (e == 0) {
    // The descriptor is booked under the configuration's path, so the later lock and close are
    // logged with it too.
    fd_paths_[*fd] = config_path;
    log_.back().fd = *fd;
  }
  return done(e);
}
int FaultHost::truncate(int fd, uint64_t size) {
  if (int e = step(HostOp::kWrite, path_of(fd), fd)) return done(e);
  return done(HostWrapper::truncate(fd, size));
}
int FaultHost::write_waiting(int fd, const void* buf, size_t n, unsigned wait_ms) {
  if (int e = step(HostOp::kWrite, path_of(fd), fd)) return done(e);
  return done(HostWrapper::write_waiting(fd, buf, n, wait_ms));
}
int FaultHost::fsync(int fd) {
  if (int e = step(HostOp::kFsync, path_of(fd), fd)) return done(e);
  return done(HostWrapper::fsync(fd));
}
int FaultHost::close(int fd) {
  // step() looks up the path, so the map entry is erased only after it, yet before either return,
  // since a later open may be given the same number.
  int e = step(HostOp::kClose, path_of(fd), fd);
  fd_paths_.erase(fd);
  if (e != 0) {
    HostWrapper::close(fd);  // the descriptor is gone either way, as with a real close
    return done(e);
  }
  return done(HostWrapper::close(fd));
}
int FaultHost::stat(const std::string& path, HostStat* st) {
  if (int e = step(HostOp::kStat, path)) return done(e);
  return done(HostWrapper::stat(path, st));
}
int FaultHost::change_dir(const std::string& path) {
  if (int e = step(HostOp::kStat, path)) return done(e);
  return done(HostWrapper::change_dir(path));
}
int FaultHost::lstat(const std::string& path, HostStat* st) {
  if (int e = step(HostOp::kStat, path)) return done(e);
  return done(HostWrapper::lstat(path, st));
}
int FaultHost::real_path(const std::string& path, std::string* resolved) {
  if (int e = step(HostOp::kStat, path)) return done(e);
  return done(HostWrapper::real_path(path, resolved));
}
int FaultHost::read_link(const std::string& path, std::string* target) {
  if (int e = step(HostOp::kStat, path)) return done(e);
  return done(HostWrapper::read_link(path, target));
}
int FaultHost::chmod(int fd, unsigned mode) {
  if (int e = step(HostOp::kChmod, path_of(fd), fd)) return done(e);
  return done(HostWrapper::chmod(fd, mode));
}

int FaultHost::chown(int fd, unsigned uid, unsigned gid) {
  if (int e = step(HostOp::kChown, path_of(fd), fd)) return done(e);
  return done(HostWrapper::chown(fd, uid, gid));
}
int FaultHost::list_dir(const std::string& path, std::vector<std::string>* names) {
  if (int e = step(HostOp::kListDir, path)) return done(e);
  return done(HostWrapper::list_dir(path, names));
}
int FaultHost::rename(const std::string& from, const std::string& to) {
  // The result is kept rather than returned at once so that the new name is logged for an injected
  // failure too. A before_op hook still sees an empty `to`.
  int e = step(HostOp::kRename, from);
  log_.back().to = to;
  if (e != 0) return done(e);
  return done(HostWrapper::rename(from, to));
}
int FaultHost::unlink(const std::string& path) {
  if (int e = step(HostOp::kUnlink, path)) return done(e);
  return done(HostWrapper::unlink(path));
}
int FaultHost::write_stdout(const void* buf, size_t n) {
  if (int e = step(HostOp::kStdoutWrite, "")) return done(e);
  if (capture_stdout) {
    captured.append(static_cast<const char*>(buf), n);
    return done(0);
  }
  return done(HostWrapper::write_stdout(buf, n));
}
int FaultHost::spawn_writer(const std::vector<std::string>& argv, int* fd, int* pid) {
  if (int e = step(HostOp::kSpawn, "lp")) return done(e);
  int e = HostWrapper::spawn_writer(argv, fd, pid);
  if (e == 0) {
    // Whatever argv holds, the pipe is booked as "lp", and its later writes and close bear that
    // name in the log.
    fd_paths_[*fd] = "lp";
    log_.back().fd = *fd;
  }
  return done(e);
}
int FaultHost::open_default_printer(int* fd, int* job) {
  if (int e = step(HostOp::kSpawn, "lp")) return done(e);
  int e = HostWrapper::open_default_printer(fd, job);
  if (e == 0) {
    fd_paths_[*fd] = "lp";
    log_.back().fd = *fd;
  }
  return done(e);
}
int FaultHost::wait_child(int pid, int* status) {
  if (int e = step(HostOp::kWait, "lp")) return done(e);
  return done(HostWrapper::wait_child(pid, status));
}
int FaultHost::try_lock(int fd, int* lock) {
  if (int e = step(HostOp::kLock, path_of(fd), fd)) return done(e);
  int e = HostWrapper::try_lock(fd, lock);
  if (e == 0) lock_paths_[*lock] = path_of(fd);
  return done(e);
}
int FaultHost::unlock(int lock) {
  auto it = lock_paths_.find(lock);
  if (int e = step(HostOp::kUnlock, it == lock_paths_.end() ? std::string() : it->second)) {
    HostWrapper::unlock(lock);  // the lock is gone either way, as with a real close
    return done(e);
  }
  return done(HostWrapper::unlock(lock));
}
int FaultHost::today(HostDate* date) {
  if (int e = step(HostOp::kClock, "today")) return done(e);
  // Tested after step(), so a call answered with the fixed date is still counted and can still
  // fail.
  if (fixed_today.year != 0) {
    *date = fixed_today;
    return done(0);
  }
  return done(HostWrapper::today(date));
}
int FaultHost::local_now(HostDateTime* now) {
  if (int e = step(HostOp::kClock, "local_now")) return done(e);
  // The wrapped host is asked even when the date is fixed, so its own error is returned before the
  // fixed values are filled in.
  if (int e = HostWrapper::local_now(now)) return done(e);
  // With the date fixed, the time of day is fixed too (04:30:00 UTC+01:00).
  if (fixed_today.year != 0) *now = HostDateTime{fixed_today, 4, 30, 0, 60};
  return done(0);
}

int FaultHost::local_date(int64_t time, HostDate* date) {
  if (int e = step(HostOp::kClock, "local_date")) return done(e);
  return done(HostWrapper::local_date(time, date));
}
int FaultHost::steady_ms(uint64_t* ms) {
  if (int e = step(HostOp::kClock, "steady")) return done(e);
  return done(HostWrapper::steady_ms(ms));
}
int FaultHost::sleep_ms(unsigned ms) {
  if (int e = step(HostOp::kClock, "sleep")) return done(e);
  return done(HostWrapper::sleep_ms(ms));
}
void FaultHost::write_stderr(const void* buf, size_t n) {
  captured_err.append(static_cast<const char*>(buf), n);
  if (pass_stderr) HostWrapper::write_stderr(buf, n);
}

// Overrides come first, and the first match in `env` wins over a later duplicate. With env_only
// set, a name not found there is reported as unset and `value` is left as it was.
bool FaultHost::get_env(const std::string& name, std::string* value) {
  for (const auto& [k, v] : env) {
    if (k == name) {
      *value = v;
      return true;
    }
  }
  if (env_only) return false;
  return HostWrapper::get_env(name, value);
}

}  // namespace zorvane
