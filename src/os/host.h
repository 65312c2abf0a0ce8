// The one seam between the program and the operating system.
//
// Every host call the program makes goes through a Host. Operations return 0
// or a host errno value; they never throw. PosixHost or WindowsHost is the
// real machine, with what every system shares written once (system_host.h);
// tests install wrappers (FaultHost) or a fake to count operations, inject
// errors or capture output. DOS meaning (paths, error numbers) is layered on
// top of this in dos/.
#ifndef ZORVANE_OS_HOST_H_
#define ZORVANE_OS_HOST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {

struct HostStat {
  bool is_dir = false;
  bool is_regular = false;
  bool is_symlink = false;  // only from lstat
  unsigned mode = 0644;     // the permission bits
  bool owner_writable = true;
  uint64_t size = 0;
  int64_t mtime = 0;  // seconds since the epoch
  // Which file it is: two names of one file have the same device and inode.
  uint64_t device = 0;
  uint64_t inode = 0;
  // Who owns it, and how many names (hard links) it has. A host without
  // owners (Windows) says 0, root's number, for every file.
  unsigned uid = 0;
  unsigned gid = 0;
  uint64_t nlink = 1;
};

struct HostDate {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
};

// The local time of day with its distance from UTC, for outputs that say
// when they were made.
struct HostDateTime {
  HostDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int utc_offset_minutes = 0;  // east of UTC positive
};

// What an operation fails with when a symbolic link on its way (in a
// folder's place) is one the run does not follow: one the run's user, root
// or the owner of the folder it finally names does not own. Outside the
// range of errno values; last_refusal() says why.
inline constexpr int kUntrustedLink = 0x10001;

// How open_write treats the file. kCreateNew fails with EEXIST when any
// entry of that name is there, a symbolic link included (never followed).
// kInPlace opens an existing file as it is (never created, never emptied)
// without waiting: a FIFO with no reader fails at once (ENXIO), and its
// writes go through write_waiting().
enum class WriteMode { kTruncate, kAppend, kCreateNew, kInPlace };

// The operations a Host counts, for fault injection and operation enumeration.
enum class HostOp {
  kOpenRead, kOpenWrite, kRead, kWrite, kSeek, kFstat, kFsync, kClose,
  kStat, kListDir, kRename, kUnlink, kStdoutWrite, kSpawn, kWait, kClock, kLock, kUnlock, kChmod, kChown,
};
const char* host_op_name(HostOp op);

// How this build reaches the system's default printer when no device is
// named: a raw job through the spooler (Host::open_default_printer, on
// Windows), or a pipe to the lp program (Host::spawn_writer, on POSIX).
bool default_printer_is_spooled();

// On a real machine every operation that takes a path walks the folders on
// its way one at a time, judging each symbolic link met there (see
// kUntrustedLink), and acts on the last component in the folder so held;
// what it does with a link there is as each says.
class Host {
 public:
  virtual ~Host() = default;
  virtual int open_read(const std::string& path, int* fd) = 0;
  // Creates the file when missing.
  virtual int open_write(const std::string& path, WriteMode mode, int* fd) = 0;
  // Reads up to n bytes; *got is 0 at the end of the file.
  virtual int read(int fd, void* buf, size_t n, size_t* got) = 0;
  // Writes all n bytes or fails.
  virtual int write(int fd, const void* buf, size_t n) = 0;
  virtual int seek(int fd, uint64_t offset) = 0;
  virtual int fstat(int fd, HostStat* st) = 0;
  virtual int fsync(int fd) = 0;
  virtual int close(int fd) = 0;
  // Follows symbolic links.
  virtual int stat(const std::string& path, HostStat* st) = 0;
  // As stat, but a symbolic link is reported as itself (counted as a stat).
  virtual int lstat(const std::string& path, HostStat* st) = 0;
  // The path with every symbolic link followed (counted as a stat).
  virtual int real_path(const std::string& path, std::string* resolved) = 0;
  // What the symbolic link `path` holds, as it holds it (counted as a stat).
  // A host that cannot tell (Windows) fails with ENOSYS.
  virtual int read_link(const std::string& path, std::string* target) = 0;
  // Sets the permission bits of an open file.
  virtual int chmod(int fd, unsigned mode) = 0;
  // Gives an open file another owner and group (root's right alone).
  virtual int chown(int fd, unsigned uid, unsigned gid) = 0;
  // Every entry of a directory but "." and "..", in no particular order.
  virtual int list_dir(const std::string& path, std::vector<std::string>* names) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  virtual int write_stdout(const void* buf, size_t n) = 0;
  // Starts a program (no shell) whose standard input is the returned fd.
  virtual int spawn_writer(const std::vector<std::string>& argv, int* fd, int* pid) = 0;
  // Starts a raw job on the default printer through the system's spooler;
  // its bytes are written to the returned fd, and wait_child(*job) hands it
  // over. A system without a spooler of its own (POSIX) fails with ENOSYS.
  virtual int open_default_printer(int* fd, int* job) = 0;
  // Waits for a spawned program, or ends a printer job; *status is the
  // program's exit status (or 128+signal), 0 for a job.
  virtual int wait_child(int pid, int* status) = 0;
  // One attempt at an exclusive advisory lock (flock) on the open file `fd`,
  // with no waiting: EWOULDBLOCK when another holds it. *lock is a handle
  // of its own, so the lock outlives a close of `fd`; ENOLCK or EOPNOTSUPP:
  // the file system cannot lock.
  virtual int try_lock(int fd, int* lock) = 0;
  // Releases a lock taken by try_lock().
  virtual int unlock(int lock) = 0;
  // Milliseconds on a clock that only runs forward, whatever is done to the
  // time of day: for measuring waits.
  virtual int steady_ms(uint64_t* ms) = 0;
  // Waits about `ms` milliseconds.
  virtual int sleep_ms(unsigned ms) = 0;
  virtual int today(HostDate* date) = 0;
  // The local date and time now (counted as the clock).
  virtual int local_now(HostDateTime* now) = 0;
  virtual int local_date(int64_t time, HostDate* date) = 0;
  // Environment lookups are not counted as operations: they cannot fail.
  virtual bool get_env(const std::string& name, std::string* value) = 0;
  // Diagnostics: not counted as operations either, and a failure is
  // ignored, so that they never change what a run does.
  virtual void write_stderr(const void* buf, size_t n) = 0;
  // The host's own words for an errno value ("No such file or directory").
  virtual std::string error_text(int host_errno) = 0;
  // Makes `path` the current directory (counted as a stat).
  virtual int change_dir(const std::string& path) = 0;
  // The current directory, to show a relative path whole ("" when unknown).
  virtual std::string current_dir() = 0;
  // This process's number, to name its own temporary files (not counted).
  virtual int process_id() = 0;
  // The user and group the run acts as (the effective ones; 0 is root), as
  // HostStat numbers them. Not counted: they cannot fail.
  virtual unsigned user_id() = 0;
  virtual unsigned group_id() = 0;
  // The name of user `uid`, for diagnostics; "" when the host does not
  // tell (not counted).
  virtual std::string user_name(unsigned uid) = 0;

  // Makes every file written on the file system that holds `path` reach the
  // disk at once (counted as an fsync), so that a run of thousands of files
  // waits once, not once a file. ENOSYS where the host cannot, or cannot
  // report a write error so: each file is then synced by itself.
  virtual int sync_file_system(const std::string& path) = 0;
  // Whether sync_file_system() works here (not counted).
  virtual bool syncs_file_systems() = 0;
  // Makes the entries of folder `path` (the renames made in it) reach the
  // disk (counted as an fsync); 0 on a host that cannot sync a folder.
  virtual int sync_folder(const std::string& path) = 0;
  // Opens what a board's lock is taken on (counted as an open for reading):
  // the folder that holds CONFIG.BBS at `config_path`, or where a folder
  // takes no lock (Windows) the file itself, locked beyond its end.
  virtual int open_lock_target(const std::string& config_path, int* fd) = 0;
  // Who holds a lock on the file open as `fd`: "pid N (command)" where the
  // host tells, else "" (not counted).
  virtual std::string lock_holder(int fd) = 0;
  // Cuts an open file to `size` bytes (counted as a write).
  virtual int truncate(int fd, uint64_t size) = 0;
  // Writes all n bytes to a file opened kInPlace, waiting at most `wait_ms`
  // each time it takes no more (a FIFO whose reader is slow): ETIMEDOUT
  // then. Counted as a write.
  virtual int write_waiting(int fd, const void* buf, size_t n, unsigned wait_ms) = 0;
  // A number no other process can foresee, for the names of temporary
  // files (not counted).
  virtual uint64_t random_number() = 0;
  // Why the last operation that failed with kUntrustedLink did: the link,
  // its owner, the owner of what it names, and the fix (not counted).
  // error_text(kUntrustedLink) says the same.
  virtual std::string last_refusal() = 0;
};

// The host in use. Starts as the real machine.
Host& host();
// Installs another host (tests); returns the previous one. nullptr restores the real one.
Host* set_host(Host* h);
// The real machine, for wrappers that forward to it.
Host& real_host();

}  // namespace zorvane

#endif  // ZORVANE_OS_HOST_H_
