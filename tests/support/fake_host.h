// An in-memory host: files, directories, modification times, descriptors,
// standard output, the printer pipe, the environment and the date, all held
// in this object and fully deterministic. It gives the same errno values as a
// POSIX machine for the cases the program meets (ENOENT, ENOTDIR, EISDIR,
// EACCES, ENOTEMPTY, EMFILE, ENOSPC, ...), so whole runs can be repeated
// thousands of times per second: for fuzzing the whole program and for
// enumerating faults without touching the disk.
//
// Paths are host paths as the path resolver builds them: absolute from "/",
// or relative to cwd(); "" names the current directory.
//
// It also keeps what a power cut would leave: the bytes of each file and the
// entries of each folder as last made durable (by fsync() of the file,
// sync_folder() of the folder, sync_file_system() for everything, or by the
// setting-up calls, whose files are there from the start). crash() drops
// every write and every new, renamed or removed entry made since (or, asked
// to, keeps the entries and drops the writes).
#ifndef ZORVANE_TESTS_SUPPORT_FAKE_HOST_H_
#define ZORVANE_TESTS_SUPPORT_FAKE_HOST_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "os/host.h"

namespace zorvane {

class FakeHost : public Host {
 public:
  FakeHost();

  // --- Setting up and inspecting the file system (not counted, never fail
  // --- for a sound path; they create missing parent directories).
  void make_dirs(const std::string& path);
  void put_file(const std::string& path, const std::string& bytes);
  void put_file(const std::string& path, const std::string& bytes, int64_t mtime);
  // False when there is no such regular file.
  bool get_file(const std::string& path, std::string* bytes) const;
  bool exists(const std::string& path) const;
  // Names in a directory in byte order (empty when it is not one).
  std::vector<std::string> names(const std::string& dir) const;
  void remove(const std::string& path);
  void set_mtime(const std::string& path, int64_t mtime);
  // Local noon of a date (the fake's local time is UTC).
  static int64_t noon_of(int year, int month, int day);
  // Without write permission: writes, creates, renames and erases in a
  // directory, or opening a file for writing, fail with EACCES.
  void set_writable(const std::string& path, bool writable);
  // Without read permission: listing a directory or opening a file fails with EACCES.
  void set_readable(const std::string& path, bool readable);
  // Writes to this file fail with ENOSPC, as on /dev/full.
  void set_full(const std::string& path, bool full);
  void set_cwd(const std::string& path);
  const std::string& cwd() const { return cwd_; }

  // A power cut: the files and folders become what was last made durable,
  // and every descriptor is gone (not counted, as the setting-up calls).
  // With `entries_kept`, on a file system that wrote every folder's entries
  // (renames too) by itself but no file's bytes: a file renamed before its
  // bytes were made durable keeps only those that were.
  void crash(bool entries_kept = false);
  // A copy of this host as crash() would leave it; this one is unchanged.
  FakeHost crashed(bool entries_kept = false) const;
  // Whether sync_file_system() works; false: it fails with ENOSYS, as where
  // no file system can be synced at once, so that each file is synced by itself.
  bool file_system_syncs = true;

  // Environment seen by get_env.
  std::map<std::string, std::string> env;
  // Bytes written to standard output, and to standard error.
  std::string out;
  std::string err;
  // Standard output fails with ENOSPC once it holds this many bytes (0: never).
  size_t stdout_limit = 0;
  // Bytes piped to a spawned "lp" (or written to a default printer's job),
  // and the exit status it reports.
  std::string lp_input;
  int lp_status = 0;
  bool lp_present = true;  // false: the spawned program exits 127, and there is no default printer
  int lock_error = 0;      // what try_lock() fails with (0: it succeeds)
  // The clock: now (seconds since the epoch) for modification times, and
  // the date today() reports.
  int64_t now;
  HostDate today_date{2026, 12, 22};
  // The time of day local_now() reports with today_date (04:30:00, UTC+01:00).
  int now_hour = 4, now_minute = 30, now_offset_minutes = 60;
  // The steady clock, in milliseconds: only sleep_ms() moves it, so that a
  // wait takes no time at all.
  uint64_t steady = 1000;
  // Limits: open descriptors (EMFILE beyond), bytes in all files (ENOSPC beyond).
  size_t max_open = 64;
  uint64_t max_bytes = 64ull << 20;

  size_t open_count() const { return fds_.size(); }
  uint64_t bytes_stored() const { return stored_; }

  // --- Host
  int open_read(const std::string& path, int* fd) override;
  int open_write(const std::string& path, WriteMode mode, int* fd) override;
  int read(int fd, void* buf, size_t n, size_t* got) override;
  int write(int fd, const void* buf, size_t n) override;
  int seek(int fd, uint64_t offset) override;
  int fstat(int fd, HostStat* st) override;
  int fsync(int fd) override;
  int close(int fd) override;
  int stat(const std::string& path, HostStat* st) override;
  int list_dir(const std::string& path, std::vector<std::string>* names) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int write_stdout(const void* buf, size_t n) override;
  int spawn_writer(const std::vector<std::string>& argv, int* fd, int* pid) override;
  // A job on the default printer, as the pipe to lp is.
  int open_default_printer(int* fd, int* job) override;
  int wait_child(int pid, int* status) override;
  // One process: a lock is always had, unless lock_error says otherwise.
  int try_lock(int fd, int* lock) override;
  // No links here: lstat is stat, and every path is its own real path.
  int lstat(const std::string& path, HostStat* st) override { return stat(path, st); }
  int real_path(const std::string& path, std::string* resolved) override;
  int read_link(const std::string& path, std::string* target) override;
  int chmod(int fd, unsigned mode) override;
  // One user: every file is root's, and so is the run.
  int chown(int fd, unsigned uid, unsigned gid) override;
  int unlock(int lock) override;
  int today(HostDate* date) override;
  int local_now(HostDateTime* now) override;
  int local_date(int64_t time, HostDate* date) override;
  int steady_ms(uint64_t* ms) override {
    *ms = steady;
    return 0;
  }
  int sleep_ms(unsigned ms) override {
    steady += ms;
    return 0;
  }
  bool get_env(const std::string& name, std::string* value) override;
  void write_stderr(const void* buf, size_t n) override { err.append(static_cast<const char*>(buf), n); }
  std::string error_text(int host_errno) override;
  int change_dir(const std::string& path) override;
  std::string current_dir() override { return cwd_; }
  int process_id() override { return 4242; }
  unsigned user_id() override { return 0; }
  unsigned group_id() override { return 0; }
  std::string user_name(unsigned uid) override { return uid == 0 ? "root" : ""; }
  // Each makes durable what crash() keeps: every file and folder, or the
  // entries of one folder (the bytes of its files stay as they were).
  int sync_file_system(const std::string& path) override;
  int sync_folder(const std::string& path) override;
  bool syncs_file_systems() override { return file_system_syncs; }
  int open_lock_target(const std::string& config_path, int* fd) override { return open_read(config_path, fd); }
  std::string lock_holder(int) override { return ""; }
  int truncate(int fd, uint64_t size) override;
  int write_waiting(int fd, const void* buf, size_t n, unsigned) override { return write(fd, buf, n); }
  uint64_t random_number() override { return ++random_; }
  // Every file and the run are root's here: no link is ever refused.
  std::string last_refusal() override { return ""; }

 private:
  struct Node {
    bool dir = false;
    std::string data;
    std::map<std::string, std::shared_ptr<Node>> children;
    int64_t mtime = 0;
    bool writable = true;
    bool readable = true;
    bool full = false;
    bool pipe = false;  // the write end of the pipe to lp
    unsigned mode = 0644;
    // What a power cut leaves of it: its bytes, or a folder's entries.
    std::string durable_data;
    std::map<std::string, std::shared_ptr<Node>> durable_children;
  };
  using NodePtr = std::shared_ptr<Node>;
  struct Open {
    NodePtr node;
    uint64_t pos = 0;
    bool writing = false;
    bool append = false;
  };
  // A path taken apart: the directory that holds the last component, and
  // that component ("" for the root or the current directory itself).
  struct Where {
    NodePtr parent;
    std::string name;
    NodePtr node;  // the entry itself, or null when it does not exist
  };

  // Walks to the last component's parent. Returns 0 or an errno.
  int locate(const std::string& path, Where* w) const;
  int find(const std::string& path, NodePtr* node) const;
  NodePtr make_dirs_node(const std::string& path);
  int new_fd(Open o, int* fd);
  int grow(Node& n, uint64_t size);
  void fill(const Node& n, HostStat* st) const;
  // Makes a file's bytes, or a folder's entries and all below them, durable.
  static void make_durable(Node& n, bool below);
  // A new node as a power cut leaves `n` (one copy for each node, links kept).
  static NodePtr durable_copy(const NodePtr& n, bool entries_kept, std::map<const Node*, NodePtr>* done);

  NodePtr root_;
  std::string cwd_ = "/";
  std::map<int, Open> fds_;
  int next_fd_ = 3;
  uint64_t stored_ = 0;
  int next_pid_ = 1000;
  std::map<int, int> children_;  // pid -> exit status
  int next_lock_ = 100000;       // lock handles, apart from descriptors
  uint64_t random_ = 0x5eed;
};

}  // namespace zorvane

#endif  // ZORVANE_TESTS_SUPPORT_FAKE_HOST_H_
