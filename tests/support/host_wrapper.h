// A Host that forwards every operation to another Host. Test hosts that
// change or watch only a few operations derive from it and override just
// those, so a new Host operation needs adding in one place only.
#ifndef ZORVANE_TESTS_SUPPORT_HOST_WRAPPER_H_
#define ZORVANE_TESTS_SUPPORT_HOST_WRAPPER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os/host.h"

namespace zorvane {

// Each override makes one call on the wrapped host and hands back its result and out-parameters
// unchanged, so wrappers can be stacked and the outermost sees a call first. The one piece of
// state is the reference to that host; descriptors, pids and lock numbers that pass through are
// the inner host's own. Calls the inner host makes on itself don't come back through the wrapper,
// so an override in a derived class sees just the calls made on the wrapper.
class HostWrapper : public Host {
 public:
  // Pass the host to wrap as a Host&. Given an object whose static type is HostWrapper or derived
  // from it, overload resolution prefers the implicit copy constructor, which would share that
  // object's inner host instead of adding a layer on top of it.
  explicit HostWrapper(Host& inner) : inner_(inner) {}

  // Calls made through this reference skip the overrides of the derived class.
  Host& inner() { return inner_; }

  int open_read(const std::string& path, int* fd) override { return inner_.open_read(path, fd); }
  int open_write(const std::string& path, WriteMode mode, int* fd) override {
    return inner_.open_write(path, mode, fd);
  }
  int read(int fd, void* buf, size_t n, size_t* got) override { return inner_.read(fd, buf, n, got); }
  // A derived host that counts or fails writes must also override write_stdout, write_stderr and
  // write_waiting, since none of them is routed through this method.
  int write(int fd, const void* buf, size_t n) override { return inner_.write(fd, buf, n); }
  int seek(int fd, uint64_t offset) override { return inner_.seek(fd, offset); }
  int fstat(int fd, HostStat* st) override { return inner_.fstat(fd, st); }
  int fsync(int fd) override { return inner_.fsync(fd); }
  int close(int fd) override { return inner_.close(fd); }
  int stat(const std::string& path, HostStat* st) override { return inner_.stat(path, st); }
  int lstat(const std::string& path, HostStat* st) override { return inner_.lstat(path, st); }
  int real_path(const std::string& path, std::string* resolved) override { return inner_.real_path(path, resolved); }
  int read_link(const std::string& path, std::string* target) override { return inner_.read_link(path, target); }
  int chmod(int fd, unsigned mode) override { return inner_.chmod(fd, mode); }
  int chown(int fd, unsigned uid, unsigned gid) override { return inner_.chown(fd, uid, gid); }
  int list_dir(const std::string& path, std::vector<std::string>* names) override {
    return inner_.list_dir(path, names);
  }
  int rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
  int unlink(const std::string& path) override { return inner_.unlink(path); }
  int write_stdout(const void* buf, size_t n) override { return inner_.write_stdout(buf, n); }
  int spawn_writer(const std::vector<std::string>& argv, int* fd, int* pid) override {
    return inner_.spawn_writer(argv, fd, pid);
  }
  int open_default_printer(int* fd, int* job) override { return inner_.open_default_printer(fd, job); }
  int wait_child(int pid, int* status) override { return inner_.wait_child(pid, status); }
  int try_lock(int fd, int* lock) override { return inner_.try_lock(fd, lock); }
  // Takes the number that try_lock stored in *lock, not the descriptor that was locked.
  int unlock(int lock) override { return inner_.unlock(lock); }
  // A test clock has to override this together with sleep_ms; with just one replaced, a sleep and
  // the time measured around it come from different clocks.
  int steady_ms(uint64_t* ms) override { return inner_.steady_ms(ms); }
  int sleep_ms(unsigned ms) override { return inner_.sleep_ms(ms); }
  // Fixing the date here leaves local_now and local_date with the inner host's answers.
  int today(HostDate* date) override { return inner_.today(date); }
  int local_now(HostDateTime* now) override { return inner_.local_now(now); }
  int local_date(int64_t time, HostDate* date) override { return inner_.local_date(time, date); }
  bool get_env(const std::string& name, std::string* value) override { return inner_.get_env(name, value); }
  void write_stderr(const void* buf, size_t n) override { inner_.write_stderr(buf, n); }
  std::string error_text(int host_errno) override { return inner_.error_text(host_errno); }
  int change_dir(const std::string& path) override { return inner_.change_dir(path); }
  std::string current_dir() override { return inner_.current_dir(); }
  int process_id() override { return inner_.process_id(); }
  unsigned user_id() override { return inner_.user_id(); }
  unsigned group_id() override { return inner_.group_id(); }
  std::string user_name(unsigned uid) override { return inner_.user_name(uid); }
  int sync_file_system(const std::string& path) override { return inner_.sync_file_system(path); }
  bool syncs_file_systems() override { return inner_.syncs_file_systems(); }
  int sync_folder(const std::string& path) override { return inner_.sync_folder(path); }
  int open_lock_target(const std::string& config_path, int* fd) override {
    return inner_.open_lock_target(config_path, fd);
  }
  std::string lock_holder(int fd) override { return inner_.lock_holder(fd); }
  int truncate(int fd, uint64_t size) override { return inner_.truncate(fd, size); }
  int write_waiting(int fd, const void* buf, size_t n, unsigned wait_ms) override {
    return inner_.write_waiting(fd, buf, n, wait_ms);
  }
  uint64_t random_number() override { return inner_.random_number(); }
  // A derived host that refuses an operation without calling the inner one leaves this text
  // unaware of it.
  std::string last_refusal() override { return inner_.last_refusal(); }

 private:
  // Not owned: the wrapped host must outlive the wrapper. As a reference it can't be pointed at
  // another host later, and it rules out assignment between wrappers.
  Host& inner_;
};

}  // namespace zorvane

#endif  // ZORVANE_TESTS_SUPPORT_HOST_WRAPPER_H_
