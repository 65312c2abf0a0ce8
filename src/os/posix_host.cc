// The real machine: every system call of the program is in this file.
#include "os/system_host.h"
#include "os/posix_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace zorvane {
namespace {

void fill_stat(const struct stat& s, HostStat* st) {
  st->is_dir = S_ISDIR(s.st_mode);
  st->is_regular = S_ISREG(s.st_mode);
  st->owner_writable = (s.st_mode & S_IWUSR) != 0;
  st->size = static_cast<uint64_t>(s.st_size);
  st->mtime = static_cast<int64_t>(s.st_mtime);
  st->is_symlink = S_ISLNK(s.st_mode);
  st->mode = static_cast<unsigned>(s.st_mode & 07777);
  st->device = static_cast<uint64_t>(s.st_dev);
  st->inode = static_cast<uint64_t>(s.st_ino);
  st->uid = static_cast<unsigned>(s.st_uid);
  st->gid = static_cast<unsigned>(s.st_gid);
  st->nlink = static_cast<uint64_t>(s.st_nlink);
}

// Writes some of the n bytes at p to `fd`: *done of them, at least one.
int write_some(int fd, const char* p, size_t n, size_t* done) {
  ssize_t r;
  do {
    r = ::write(fd, p, n);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return errno;
  *done = static_cast<size_t>(r);
  return 0;
}

// Whether syncfs() reports a write error it meets (Linux 5.8 and later);
// before that it could lose one, so each file is synced by itself instead.
bool syncfs_reports_errors() {
  struct utsname u;
  if (::uname(&u) != 0) return false;
  int major = 0, minor = 0;
  if (std::sscanf(u.release, "%d.%d", &major, &minor) != 2) return false;
  return major > 5 || (major == 5 && minor >= 8);
}

// The command a process runs, as /proc tells it ("" when it does not).
std::string command_of(long pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

class PosixHost final : public SystemHost {
 public:
  int do_open_read(const std::string& path, int* fd) override {
    // Non-blocking, so that a fifo in a file's place cannot hang the run
    // (the caller refuses anything but a regular file); blocking again after.
    int r = -1;
    if (int e = open_at(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, &r)) return e;
    int flags = ::fcntl(r, F_GETFL);
    if (flags >= 0) ::fcntl(r, F_SETFL, flags & ~O_NONBLOCK);
    *fd = r;
    return 0;
  }
  int do_open_write(const std::string& path, WriteMode mode, int* fd) override {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    switch (mode) {
      case WriteMode::kTruncate: flags |= O_TRUNC; break;
      case WriteMode::kAppend: flags |= O_APPEND; break;
      case WriteMode::kCreateNew: flags |= O_EXCL | O_NOFOLLOW; break;
      case WriteMode::kInPlace: flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC; break;
    }
    return open_at(path, flags, fd);
  }
  int read(int fd, void* buf, size_t n, size_t* got) override {
    for (;;) {
      ssize_t r = ::read(fd, buf, n);
      if (r >= 0) {
        *got = static_cast<size_t>(r);
        return 0;
      }
      if (errno != EINTR) return errno;
    }
  }
  int write(int fd, const void* buf, size_t n) override {
    return write_all(buf, n, [fd](const char* p, size_t left, size_t* done) { return write_some(fd, p, left, done); });
  }
  int seek(int fd, uint64_t offset) override {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
  }
  int fstat(int fd, HostStat* st) override {
    struct stat s;
    if (::fstat(fd, &s) != 0) return errno;
    fill_stat(s, st);
    return 0;
  }
  int fsync(int fd) override { return ::fsync(fd) != 0 ? errno : 0; }
  int close(int fd) override { return ::close(fd) != 0 && errno != EINTR ? errno : 0; }
  int do_stat(const std::string& path, HostStat* st) override {
    struct stat s;
    if (int e = at_entry(path, [&s](int dir, const char* name) { return stat_at(dir, name, &s, 0); })) return e;
    fill_stat(s, st);
    return 0;
  }
  int do_lstat(const std::string& path, HostStat* st) override {
    struct stat s;
    if (int e = at_entry(path, [&s](int dir, const char* name) { return stat_at(dir, name, &s, AT_SYMLINK_NOFOLLOW); })) {
      return e;
    }
    fill_stat(s, st);
    return 0;
  }
  int do_real_path(const std::string& path, std::string* resolved) override {
    // The last component followed as the system does, in its folder held;
    // the whole path as /proc tells it for what is open.
    int fd = -1;
    if (int e = at_entry(path, [&fd](int dir, const char* name) { return open_in(dir, name, O_PATH | O_CLOEXEC, &fd); })) {
      return e;
    }
    std::string whole(4096, '\0');
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), whole.data(), whole.size());
    ::close(fd);
    if (n > 0 && static_cast<size_t>(n) < whole.size() && whole[0] == '/') {
      whole.resize(static_cast<size_t>(n));
      *resolved = std::move(whole);
      return 0;
    }
    // No /proc: the system's own walk, its folders judged just before.
    char* r = ::realpath(path.c_str(), nullptr);
    if (r == nullptr) return errno;
    *resolved = r;
    ::free(r);
    return 0;
  }
  int do_read_link(const std::string& path, std::string* target) override {
    return at_entry(path, [target](int dir, const char* name) {
      std::string buf(256, '\0');
      for (;;) {
        ssize_t n = ::readlinkat(dir, name, buf.data(), buf.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) < buf.size()) {
          buf.resize(static_cast<size_t>(n));
          *target = std::move(buf);
          return 0;
        }
        buf.resize(buf.size() * 2);  // perhaps cut short: read again with more room
      }
    });
  }
  int chmod(int fd, unsigned mode) override { return ::fchmod(fd, static_cast<mode_t>(mode)) != 0 ? errno : 0; }
  int chown(int fd, unsigned uid, unsigned gid) override {
    return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid)) != 0 ? errno : 0;
  }
  int do_list_dir(const std::string& path, std::vector<std::string>* names) override {
    int fd = -1;
    constexpr int kListing = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int e = in_folder(path, [&fd](int dir) { return open_in(dir, ".", kListing, &fd); });
    if (running_out(e)) {
      // Too few descriptors for a folder held and its listing: the folder
      // alone, when no link is anywhere on its path.
      folders_.let_go();
      const int whole = open_whole_without_links(path, kListing, &fd);
      if (whole != ELOOP && whole != ENOSYS) e = whole;
    }
    if (e != 0) return e;
    // Read by getdents64 itself: fdopendir() would spend two calls more a
    // folder checking the descriptor this function has just opened.
    alignas(struct dirent64) char buf[32768];
    for (;;) {
      const ssize_t got = ::getdents64(fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        e = got < 0 ? errno : 0;
        break;
      }
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buf + at);
        const char* n = entry->d_name;
        if (std::strcmp(n, ".") != 0 && std::strcmp(n, "..") != 0) names->emplace_back(n);
        at += entry->d_reclen;
      }
    }
    ::close(fd);
    return e;
  }
  int do_rename(const std::string& from, const std::string& to) override {
    FolderEntry a, b;
    int e = folders_.entry(from, &a);
    if (e == 0) e = folders_.entry(to, &b);
    if (e == 0 && ::renameat(a.dir_fd(), a.name.c_str(), b.dir_fd(), b.name.c_str()) != 0) e = errno;
    return e;
  }
  int do_unlink(const std::string& path) override {
    return at_entry(path, [](int dir, const char* name) { return ::unlinkat(dir, name, 0) != 0 ? errno : 0; });
  }
  int write_stdout(const void* buf, size_t n) override { return write(STDOUT_FILENO, buf, n); }
  int spawn_writer(const std::vector<std::string>& argv, int* fd, int* pid) override {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return errno;
    // The child reports a failed exec through this pipe; a successful exec
    // closes it (close-on-exec), so the parent reads nothing.
    int status_pipe[2];
    if (::pipe2(status_pipe, O_CLOEXEC) != 0) {
      int err = errno;
      ::close(p[0]);
      ::close(p[1]);
      return err;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = ::fork();
    if (child < 0) {
      int err = errno;
      for (int f : {p[0], p[1], status_pipe[0], status_pipe[1]}) ::close(f);
      return err;
    }
    if (child == 0) {
      ::dup2(p[0], STDIN_FILENO);
      int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) ::dup2(devnull, STDOUT_FILENO);
      ::signal(SIGPIPE, SIG_DFL);
      ::signal(SIGINT, SIG_DFL);
      ::execvp(args[0], args.data());
      int err = errno;
      ssize_t ignored = ::write(status_pipe[1], &err, sizeof err);
      (void)ignored;
      ::_exit(127);
    }
    ::close(p[0]);
    ::close(status_pipe[1]);
    int exec_err = 0;
    ssize_t n;
    do {
      n = ::read(status_pipe[0], &exec_err, sizeof exec_err);
    } while (n < 0 && errno == EINTR);
    ::close(status_pipe[0]);
    if (n == static_cast<ssize_t>(sizeof exec_err)) {
      ::close(p[1]);
      int ignored = 0;
      while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
      }
      return exec_err != 0 ? exec_err : ENOENT;
    }
    *fd = p[1];
    *pid = child;
    return 0;
  }
  // No spooler of its own: the default printer is reached through lp.
  int open_default_printer(int*, int*) override { return ENOSYS; }
  int wait_child(int pid, int* status) override {
    int s = 0;
    while (::waitpid(pid, &s, 0) < 0) {
      if (errno != EINTR) return errno;
    }
    *status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + (WIFSIGNALED(s) ? WTERMSIG(s) : 0);
    return 0;
  }
  int try_lock(int fd, int* lock) override {
    // A descriptor of its own for the same open file: the lock is on the
    // open file, and stays while this one is open.
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (own < 0) return errno;
    int r;
    do {
      r = ::flock(own, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      int err = errno;
      ::close(own);
      return err;
    }
    *lock = own;
    return 0;
  }
  int unlock(int lock) override { return ::close(lock) != 0 && errno != EINTR ? errno : 0; }
  int steady_ms(uint64_t* ms) override {
    struct timespec t;
    if (::clock_gettime(CLOCK_MONOTONIC, &t) != 0) return errno;
    *ms = static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
    return 0;
  }
  int sleep_ms(unsigned ms) override {
    struct timespec pause = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000 * 1000};
    ::nanosleep(&pause, nullptr);  // cut short by a signal: the caller's clock tells
    return 0;
  }
  int today(HostDate* date) override { return local_date(static_cast<int64_t>(::time(nullptr)), date); }
  int local_now(HostDateTime* now) override {
    time_t tt = ::time(nullptr);
    struct tm tm;
    if (::localtime_r(&tt, &tm) == nullptr) return EOVERFLOW;
    now->date = HostDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
    now->hour = tm.tm_hour;
    now->minute = tm.tm_min;
    now->second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    now->utc_offset_minutes = static_cast<int>(tm.tm_gmtoff / 60);
    return 0;
  }
  int local_date(int64_t t, HostDate* date) override {
    time_t tt = static_cast<time_t>(t);
    struct tm tm;
    if (::localtime_r(&tt, &tm) == nullptr) return EOVERFLOW;
    date->year = tm.tm_year + 1900;
    date->month = tm.tm_mon + 1;
    date->day = tm.tm_mday;
    return 0;
  }
  void write_stderr(const void* buf, size_t n) override { write(STDERR_FILENO, buf, n); }
  std::string error_text(int host_errno) override {
    if (host_errno == kUntrustedLink) return folders_.last_refusal();
    char buf[256];
    // The GNU strerror_r, which may return a static text instead of filling buf.
    return ::strerror_r(host_errno, buf, sizeof buf);
  }
  int process_id() override { return static_cast<int>(::getpid()); }
  unsigned user_id() override { return static_cast<unsigned>(::geteuid()); }
  unsigned group_id() override { return static_cast<unsigned>(::getegid()); }
  std::string user_name(unsigned uid) override {
    return user_name_of(uid);
  }
  std::string last_refusal() override { return folders_.last_refusal(); }
  int do_change_dir(const std::string& path) override {
    // The folder entered is one on the way of every relative name after:
    // it is walked, and judged, as one.
    int e = in_folder(path, [](int dir) { return dir == AT_FDCWD ? 0 : ::fchdir(dir) != 0 ? errno : 0; });
    if (e == 0) folders_.current_dir_changed();
    return e;
  }
  std::string current_dir() override {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
  }
  bool syncs_file_systems() override {
    static const bool reports = syncfs_reports_errors();
    return reports;
  }
  int sync_file_system(const std::string& path) override {
    if (!syncs_file_systems()) return ENOSYS;
    int fd = -1;
    if (int e = open_read(path, &fd)) return e;
    int e = ::syncfs(fd) != 0 ? errno : 0;
    ::close(fd);
    return e;
  }
  int sync_folder(const std::string& path) override {
    int fd = -1;
    if (int e = open_read(path, &fd)) return e;
    int e = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    return e == EINVAL ? 0 : e;  // a file system that keeps no folder to sync
  }
  int open_lock_target(const std::string& config_path, int* fd) override {
    const size_t cut = config_path.find_last_of('/');
    const std::string folder =
        cut == std::string::npos ? std::string(".") : cut == 0 ? std::string("/") : config_path.substr(0, cut);
    int e = open_read(folder, fd);
    if (e != 0) return e;
    struct stat s;
    if (::fstat(*fd, &s) != 0 || !S_ISDIR(s.st_mode)) {
      ::close(*fd);
      return ENOTDIR;
    }
    return 0;
  }
  std::string lock_holder(int fd) override {
    // /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a
    // line with "->" is a process waiting, not holding.
    struct stat s;
    if (::fstat(fd, &s) != 0) return "";
    char want[64];
    std::snprintf(want, sizeof want, "%02x:%02x:%lu", major(s.st_dev), minor(s.st_dev),
                  static_cast<unsigned long>(s.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
      std::istringstream in(line);
      std::string number, kind, advisory, access, where;
      long pid = 0;
      if (!(in >> number >> kind) || kind == "->") continue;
      if (!(in >> advisory >> access >> pid >> where) || where != want) continue;
      if (pid <= 0 || pid == ::getpid()) continue;
      const std::string command = command_of(pid);
      return "pid " + std::to_string(pid) + (command.empty() ? "" : " (" + command + ")");
    }
    return "";
  }
  int truncate(int fd, uint64_t size) override {
    return ::ftruncate(fd, static_cast<off_t>(size)) != 0 ? errno : 0;
  }
  int write_waiting(int fd, const void* buf, size_t n, unsigned wait_ms) override {
    return write_all(buf, n, [fd, wait_ms](const char* p, size_t left, size_t* done) {
      for (;;) {
        int e = write_some(fd, p, left, done);
        if (e != EAGAIN && e != EWOULDBLOCK) return e;
        struct pollfd w = {fd, POLLOUT, 0};
        int r;
        do {
          r = ::poll(&w, 1, static_cast<int>(wait_ms));
        } while (r < 0 && errno == EINTR);
        if (r < 0) return errno;
        if (r == 0) return ETIMEDOUT;
      }
    });
  }
  uint64_t random_number() override {
    uint64_t n = 0;
    if (::getrandom(&n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) {
      struct timespec t;
      ::clock_gettime(CLOCK_MONOTONIC, &t);
      n ^= static_cast<uint64_t>(t.tv_nsec) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(::getpid());
    }
    return n;
  }
  bool get_env(const std::string& name, std::string* value) override {
    const char* v = ::getenv(name.c_str());
    if (v == nullptr) return false;
    *value = v;
    return true;
  }

 private:
  static int stat_at(int dir, const char* name, struct stat* s, int flags) {
    return ::fstatat(dir, name, s, flags) != 0 ? errno : 0;
  }
  static int open_in(int dir, const char* name, int flags, int* fd) {
    int r;
    do {
      r = ::openat(dir, name, flags, 0666);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return errno;
    *fd = r;
    return 0;
  }
  static bool running_out(int e) { return e == EMFILE || e == ENFILE; }
  // Does op(folder, name) on the last component of `path`, in its folder
  // walked; with descriptors running out, once more without the held ones.
  template <class Op>
  int at_entry(const std::string& path, Op op) {
    for (int attempt = 0;; ++attempt) {
      FolderEntry at;
      int e = folders_.entry(path, &at);
      if (e == 0) e = op(at.dir_fd(), at.name.c_str());
      if (!running_out(e) || attempt == 1) return e;
      at = FolderEntry();
      folders_.let_go();
    }
  }
  // Does op(folder) on `path` walked as a folder, its last component too.
  template <class Op>
  int in_folder(const std::string& path, Op op) {
    for (int attempt = 0;; ++attempt) {
      std::shared_ptr<HeldFolder> at;
      int e = folders_.folder(path, &at);
      if (e == 0) e = op(at ? at->fd : AT_FDCWD);
      if (!running_out(e) || attempt == 1) return e;
      at.reset();
      folders_.let_go();
    }
  }
  // Opens the last component of `path` in its folder walked. With too few
  // descriptors for a folder and the file, the file alone, when no link
  // is anywhere on its path.
  int open_at(const std::string& path, int flags, int* fd) {
    int e = at_entry(path, [flags, fd](int dir, const char* name) { return open_in(dir, name, flags, fd); });
    if (!running_out(e)) return e;
    folders_.let_go();
    const int whole = open_whole_without_links(path, flags, fd);
    return whole == ELOOP || whole == ENOSYS ? e : whole;
  }

  HeldFolders folders_;
};

PosixHost g_real;

}  // namespace

Host& real_host() { return g_real; }

bool default_printer_is_spooled() { return false; }

}  // namespace zorvane
