#include "tests/support/fault_host.h"

#include <cerrno>

namespace zorvane {

int FaultHost::step(HostOp op) {
  ++count_;
  log_.push_back(op);
  if (before_op) before_op(count_, op);
  if (count_ == fail_at_) {
    injected_ = true;
    // errno 0 asks for a short read; on any other operation it stands for EIO.
    return fail_errno_ == 0 && op != HostOp::kRead ? EIO : fail_errno_;
  }
  return 0;
}

int FaultHost::open_read(const std::string& path, int* fd) {
  if (int e = step(HostOp::kOpenRead)) return e;
  return inner_.open_read(path, fd);
}
int FaultHost::open_write(const std::string& path, WriteMode mode, int* fd) {
  if (int e = step(HostOp::kOpenWrite)) return e;
  return inner_.open_write(path, mode, fd);
}
int FaultHost::read(int fd, void* buf, size_t n, size_t* got) {
  bool fail = count_ + 1 == fail_at_;
  if (int e = step(HostOp::kRead)) return e;
  if (fail && fail_errno_ == 0) {
    // A short read: the host delivers fewer bytes than are there.
    size_t want = n > 1 ? n / 2 : 0;
    return inner_.read(fd, buf, want, got);
  }
  return inner_.read(fd, buf, n, got);
}
int FaultHost::write(int fd, const void* buf, size_t n) {
  if (int e = step(HostOp::kWrite)) return e;
  return inner_.write(fd, buf, n);
}
int FaultHost::seek(int fd, uint64_t offset) {
  if (int e = step(HostOp::kSeek)) return e;
  return inner_.seek(fd, offset);
}
int FaultHost::fstat(int fd, HostStat* st) {
  if (int e = step(HostOp::kFstat)) return e;
  return inner_.fstat(fd, st);
}
int FaultHost::fsync(int fd) {
  if (int e = step(HostOp::kFsync)) return e;
  return inner_.fsync(fd);
}
int FaultHost::close(int fd) {
  if (int e = step(HostOp::kClose)) {
    inner_.close(fd);  // the descriptor is gone either way, as with a real close
    return e;
  }
  return inner_.close(fd);
}
int FaultHost::stat(const std::string& path, HostStat* st) {
  if (int e = step(HostOp::kStat)) return e;
  return inner_.stat(path, st);
}
int FaultHost::list_dir(const std::string& path, std::vector<std::string>* names) {
  if (int e = step(HostOp::kListDir)) return e;
  return inner_.list_dir(path, names);
}
int FaultHost::rename(const std::string& from, const std::string& to) {
  if (int e = step(HostOp::kRename)) return e;
  return inner_.rename(from, to);
}
int FaultHost::unlink(const std::string& path) {
  if (int e = step(HostOp::kUnlink)) return e;
  return inner_.unlink(path);
}
int FaultHost::write_stdout(const void* buf, size_t n) {
  if (int e = step(HostOp::kStdoutWrite)) return e;
  if (capture_stdout) {
    captured.append(static_cast<const char*>(buf), n);
    return 0;
  }
  return inner_.write_stdout(buf, n);
}
int FaultHost::spawn_writer(const std::vector<std::string>& argv, int* fd, int* pid) {
  if (int e = step(HostOp::kSpawn)) return e;
  return inner_.spawn_writer(argv, fd, pid);
}
int FaultHost::wait_child(int pid, int* status) {
  if (int e = step(HostOp::kWait)) return e;
  return inner_.wait_child(pid, status);
}
int FaultHost::today(HostDate* date) {
  if (int e = step(HostOp::kClock)) return e;
  if (fixed_today.year != 0) {
    *date = fixed_today;
    return 0;
  }
  return inner_.today(date);
}
int FaultHost::local_date(int64_t time, HostDate* date) {
  if (int e = step(HostOp::kClock)) return e;
  return inner_.local_date(time, date);
}
void FaultHost::write_stderr(const void* buf, size_t n) {
  captured_err.append(static_cast<const char*>(buf), n);
  if (pass_stderr) inner_.write_stderr(buf, n);
}

bool FaultHost::get_env(const std::string& name, std::string* value) {
  for (const auto& [k, v] : env) {
    if (k == name) {
      *value = v;
      return true;
    }
  }
  if (env_only) return false;
  return inner_.get_env(name, value);
}

}  // namespace zorvane
