// What the real machines (PosixHost, WindowsHost) share, written once above
// each system's calls: a path that names nothing (empty, or holding a NUL
// byte) is refused before the system sees it, the empty directory is the
// current one, and a write is a loop of partial writes until all is out.
// Each system implements only the real calls (the do_ operations).
#ifndef ZORVANE_OS_SYSTEM_HOST_H_
#define ZORVANE_OS_SYSTEM_HOST_H_

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "os/host.h"

namespace zorvane {

class SystemHost : public Host {
 public:
  int open_read(const std::string& path, int* fd) final;
  int open_write(const std::string& path, WriteMode mode, int* fd) final;
  int stat(const std::string& path, HostStat* st) final;
  int lstat(const std::string& path, HostStat* st) final;
  int real_path(const std::string& path, std::string* resolved) final;
  int read_link(const std::string& path, std::string* target) final;
  int list_dir(const std::string& path, std::vector<std::string>* names) final;
  int rename(const std::string& from, const std::string& to) final;
  int unlink(const std::string& path) final;
  int change_dir(const std::string& path) final;

 protected:
  // The operations above on a path that names something.
  virtual int do_open_read(const std::string& path, int* fd) = 0;
  virtual int do_open_write(const std::string& path, WriteMode mode, int* fd) = 0;
  virtual int do_stat(const std::string& path, HostStat* st) = 0;
  virtual int do_lstat(const std::string& path, HostStat* st) = 0;
  virtual int do_real_path(const std::string& path, std::string* resolved) = 0;
  virtual int do_read_link(const std::string& path, std::string* target) = 0;
  // `path` is never empty here: the current directory is ".".
  virtual int do_list_dir(const std::string& path, std::vector<std::string>* names) = 0;
  virtual int do_rename(const std::string& from, const std::string& to) = 0;
  virtual int do_unlink(const std::string& path) = 0;
  virtual int do_change_dir(const std::string& path) = 0;

  // An errno of this program's own, with no system error behind it (the
  // Windows host notes that, so that error_text gives POSIX's words).
  virtual int plain_error(int e) { return e; }

  // Writes all n bytes by calls of write_some(p, left, &done), each of which
  // writes some of them or fails with an errno; one that writes nothing is EIO.
  template <class WriteSome>
  int write_all(const void* buf, size_t n, WriteSome write_some) {
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
      size_t done = 0;
      if (int e = write_some(p, n, &done)) return e;
      if (done == 0) return plain_error(EIO);
      p += done;
      n -= done;
    }
    return 0;
  }
};

}  // namespace zorvane

#endif  // ZORVANE_OS_SYSTEM_HOST_H_
