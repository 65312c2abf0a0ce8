/*
 * Keeps a tree of shared nodes in memory and answers file calls from it with errno values, 0
 * meaning success. A path is walked from the root to a node; an open descriptor then holds that
 * node itself, so it keeps working after the name is renamed or erased. Each node carries its live
 * bytes and entries beside the ones last made durable: ordinary calls change the live side,
 * syncing copies it across, and a crash rebuilds the tree from the durable side. The setting-up
 * calls write both sides at once. A running total of file bytes must be adjusted wherever bytes
 * are added or dropped, because the space limit is checked against it.
 */
#include "tests/support/fake_host.h"

#include <cerrno>
#include <cstring>

#include "os/host_paths.h"

namespace zorvane {
namespace {

// Lengths in bytes, without a closing NUL; a component or path longer than these fails with
// ENAMETOOLONG.
constexpr size_t kNameMax = 255;
constexpr size_t kPathMax = 4095;

// Empty components are dropped, so "//a/" and "a" both give one part, "a". Whether a path was
// absolute or ended in a slash is lost here, and callers look at the path itself for that.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // The year is counted from March, which puts the leap day at its end. 1970-01-01 becomes year
  // 1969, day 306 of that year; era 4 and year 369 of the era then give 584388 + 135080 - 719468 =
  // 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, again with years starting in March. For z = 0 the shifted day
// 719468 is era 4, day 135080 of it, year 369 and day 306, which comes out as 1 January 1970.
void civil_from_days(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

}  // namespace

FakeHost::FakeHost() : now(noon_of(2026, 12, 22)), root_(std::make_shared<Node>()) {
  root_->dir = true;
  root_->mtime = now;
}

int64_t FakeHost::noon_of(int year, int month, int day) {
  return days_from_civil(year, month, day) * 86400 + 12 * 3600;
}

// The stack holds the directories passed so far, so ".." only pops one and at the root stays
// there. A missing last component is not an error: the result is 0 with a null node, and the
// caller decides whether to create it. A missing component before that gives ENOENT, and a file in
// the middle gives ENOTDIR on the next step.
int FakeHost::locate(const std::string& path, Where* w) const {
  if (path.size() > kPathMax) return ENAMETOOLONG;
  // As on the real machine: a name holding a NUL byte names nothing.
  if (names_nothing(path)) return ENOENT;
  std::vector<NodePtr> stack = {root_};
  std::vector<std::string> parts;
  if (path.empty() || path[0] != '/') parts = components(cwd_);
  size_t from_cwd = parts.size();
  for (std::string& p : components(path)) parts.push_back(std::move(p));
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& c = parts[i];
    if (c.size() > kNameMax) return ENAMETOOLONG;
    // Components taken from cwd_ never count as last. For the path "" the whole of cwd_ is
    // therefore walked and the directory itself is returned, with no parent.
    bool last = i + 1 == parts.size() && i >= from_cwd;
    if (c == ".") {
      if (!stack.back()->dir) return ENOTDIR;
      if (last) break;
      continue;
    }
    if (c == "..") {
      if (!stack.back()->dir) return ENOTDIR;
      if (stack.size() > 1) stack.pop_back();
      if (last) break;
      continue;
    }
    const NodePtr& cur = stack.back();
    if (!cur->dir) return ENOTDIR;
    if (!cur->readable) return EACCES;  // no search permission
    auto it = cur->children.find(c);
    if (last) {
      w->parent = cur;
      w->name = c;
      w->node = it == cur->children.end() ? nullptr : it->second;
      // A trailing slash demands a directory, so "/a/f/" fails when f is a file.
      if (w->node && !w->node->dir && path.back() == '/') return ENOTDIR;
      return 0;
    }
    if (it == cur->children.end()) return ENOENT;
    stack.push_back(it->second);
  }
  // The path names a directory reached without a last component of its own
  // ("", ".", "..", "/").
  w->parent = nullptr;
  w->name.clear();
  w->node = stack.back();
  return 0;
}

int FakeHost::find(const std::string& path, NodePtr* node) const {
  Where w;
  if (int e = locate(path, &w)) return e;
  if (!w.node) return ENOENT;
  *node = w.node;
  return 0;
}

FakeHost::NodePtr FakeHost::make_dirs_node(const std::string& path) {
  NodePtr cur = root_;
  std::vector<std::string> parts;
  if (path.empty() || path[0] != '/') parts = components(cwd_);
  for (std::string& p : components(path)) parts.push_back(std::move(p));
  for (const std::string& c : parts) {
    if (c == ".") continue;
    // The reference is to the slot in the map, so filling it below also adds the entry to the
    // directory.
    NodePtr& child = cur->children[c];
    if (!child) {
      child = std::make_shared<Node>();
      child->dir = true;
      child->mtime = now;
      cur->durable_children[c] = child;  // set up: there from the start
    }
    cur = child;
  }
  return cur;
}

void FakeHost::make_dirs(const std::string& path) { make_dirs_node(path); }

void FakeHost::put_file(const std::string& path, const std::string& bytes) { put_file(path, bytes, now); }

void FakeHost::put_file(const std::string& path, const std::string& bytes, int64_t mtime) {
  std::vector<std::string> parts = components(path);
  std::string name = parts.empty() ? std::string() : parts.back();
  // The path has to end with the name itself: "/a/b" leaves "/a/", and plain "b" leaves "", which
  // stands for the current directory.
  std::string dir = path.substr(0, path.size() - name.size());
  NodePtr parent = make_dirs_node(dir.empty() ? std::string(".") : dir);
  NodePtr& node = parent->children[name];
  if (node) stored_ -= node->data.size();
  // A new node replaces the old one instead of being overwritten, so a descriptor opened earlier
  // still sees the old bytes. The space limit is not checked here.
  node = std::make_shared<Node>();
  node->data = bytes;
  node->durable_data = bytes;
  node->mtime = mtime;
  parent->durable_children[name] = node;
  stored_ += bytes.size();
}

bool FakeHost::get_file(const std::string& path, std::string* bytes) const {
  NodePtr n;
  if (find(path, &n) != 0 || n->dir) return false;
  *bytes = n->data;
  return true;
}

bool FakeHost::exists(const std::string& path) const {
  NodePtr n;
  return find(path, &n) == 0;
}

std::vector<std::string> FakeHost::names(const std::string& dir) const {
  std::vector<std::string> out;
  NodePtr n;
  if (find(dir, &n) != 0 || !n->dir) return out;
  for (const auto& [name, child] : n->children) out.push_back(name);
  return out;
}

void FakeHost::remove(const std::string& path) {
  Where w;
  if (locate(path, &w) != 0 || !w.node || !w.parent) return;
  if (!w.node->dir) stored_ -= w.node->data.size();
  w.parent->children.erase(w.name);
  // The durable entry goes too, unlike in unlink(), so a later crash does not bring the file back.
  w.parent->durable_children.erase(w.name);
}

void FakeHost::set_mtime(const std::string& path, int64_t mtime) {
  NodePtr n;
  if (find(path, &n) == 0) n->mtime = mtime;
}

void FakeHost::set_writable(const std::string& path, bool writable) {
  NodePtr n;
  if (find(path, &n) == 0) n->writable = writable;
}

void FakeHost::set_readable(const std::string& path, bool readable) {
  NodePtr n;
  if (find(path, &n) == 0) n->readable = readable;
}

void FakeHost::set_full(const std::string& path, bool full) {
  NodePtr n;
  if (find(path, &n) == 0) n->full = full;
}

int FakeHost::change_dir(const std::string& path) {
  HostStat st;
  // The directory is checked first because set_cwd() would create a missing one.
  if (int e = stat(path, &st)) return e;
  if (!st.is_dir) return ENOTDIR;
  set_cwd(path);
  return 0;
}

void FakeHost::set_cwd(const std::string& path) {
  std::string abs = !path.empty() && path[0] == '/' ? path : cwd_ + "/" + path;
  make_dirs_node(abs);
  std::string norm;
  for (const std::string& c : components(abs)) {
    if (c == ".") continue;
    norm += "/" + c;
  }
  cwd_ = norm.empty() ? "/" : norm;
}

void FakeHost::fill(const Node& n, HostStat* st) const {
  st->is_dir = n.dir;
  st->is_regular = !n.dir && !n.pipe;
  st->owner_writable = n.writable;
  st->size = n.data.size();
  st->mtime = n.mtime;
  st->mode = n.mode;
  st->device = 1;
  st->inode = reinterpret_cast<uintptr_t>(&n);  // one node, one file
}

// Numbers count upwards and are not used again after a close, so a stale descriptor gives EBADF
// instead of reaching another file.
int FakeHost::new_fd(Open o, int* fd) {
  if (fds_.size() >= max_open) return EMFILE;
  int n = next_fd_++;
  fds_[n] = std::move(o);
  *fd = n;
  return 0;
}

// Makes room up to `size`, or changes nothing and returns ENOSPC. Writing 3 bytes at offset 10 of
// a 4-byte file asks for 13: 9 bytes are charged, and bytes 4 to 9 read as zeros. Overwriting
// existing bytes costs nothing.
int FakeHost::grow(Node& n, uint64_t size) {
  if (size <= n.data.size()) return 0;
  uint64_t extra = size - n.data.size();
  if (stored_ + extra > max_bytes) return ENOSPC;
  n.data.resize(size, '\0');
  stored_ += extra;
  return 0;
}

int FakeHost::open_read(const std::string& path, int* fd) {
  NodePtr n;
  if (int e = find(path, &n)) return e;
  if (!n->readable) return EACCES;
  // A directory can be opened too; read() then refuses it with EISDIR, while fsync() makes its
  // entries durable.
  return new_fd(Open{n, 0, false, false}, fd);
}

int FakeHost::open_write(const std::string& path, WriteMode mode, int* fd) {
  Where w;
  if (int e = locate(path, &w)) return e;
  if (w.name.empty()) return EISDIR;
  if (w.node) {
    if (mode == WriteMode::kCreateNew) return EEXIST;
    if (w.node->dir) return EISDIR;
    if (!w.node->writable) return EACCES;
  } else {
    if (mode == WriteMode::kInPlace) return ENOENT;
    if (!w.parent->writable) return EACCES;
    if (path.back() == '/') return EISDIR;
  }
  // Checked before anything is created or emptied, so that running out of descriptors leaves the
  // files as they were. The check in new_fd() would come too late for that.
  if (fds_.size() >= max_open) return EMFILE;
  NodePtr n = w.node;
  if (!n) {
    n = std::make_shared<Node>();
    n->mtime = now;
    // Only the live entry is added. Until the folder is synced, a plain crash loses the file even
    // if its bytes were synced.
    w.parent->children[w.name] = n;
  } else if (mode == WriteMode::kTruncate && !n->full) {
    // The durable bytes stay, so a crash before the next sync brings the old contents back.
    stored_ -= n->data.size();
    n->data.clear();
    n->mtime = now;
  }
  return new_fd(Open{n, 0, true, mode == WriteMode::kAppend}, fd);
}

int FakeHost::read(int fd, void* buf, size_t n, size_t* got) {
  auto it = fds_.find(fd);
  if (it == fds_.end() || it->second.writing) return EBADF;
  Open& o = it->second;
  if (o.node->dir) return EISDIR;
  const std::string& data = o.node->data;
  size_t take = 0;
  // A position at or past the end reads nothing and succeeds with a count of 0; the test also
  // keeps the subtraction from wrapping round.
  if (o.pos < data.size()) {
    take = data.size() - static_cast<size_t>(o.pos);
    if (take > n) take = n;
    std::memcpy(buf, data.data() + o.pos, take);
  }
  o.pos += take;
  *got = take;
  return 0;
}

int FakeHost::write(int fd, const void* buf, size_t n) {
  auto it = fds_.find(fd);
  if (it == fds_.end() || !it->second.writing) return EBADF;
  Open& o = it->second;
  Node& node = *o.node;
  if (node.pipe) {
    lp_input.append(static_cast<const char*>(buf), n);
    return 0;
  }
  // Tested before the empty write, so a full file refuses even 0 bytes.
  if (node.full) return ENOSPC;
  if (n == 0) return 0;
  // The end is looked up at each write, so bytes added through another descriptor are not
  // overwritten and an earlier seek has no effect.
  if (o.append) o.pos = node.data.size();
  // A write is stored whole or not at all; there are no short writes.
  if (int e = grow(node, o.pos + n)) return e;
  std::memcpy(node.data.data() + o.pos, buf, n);
  o.pos += n;
  node.mtime = now;
  return 0;
}

int FakeHost::seek(int fd, uint64_t offset) {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return EBADF;
  if (it->second.node->pipe) return ESPIPE;
  it->second.pos = offset;
  return 0;
}

int FakeHost::fstat(int fd, HostStat* st) {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return EBADF;
  fill(*it->second.node, st);
  return 0;
}

int FakeHost::fsync(int fd) {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return EBADF;
  if (it->second.node->pipe) return EINVAL;
  // Covers the file's bytes but not its name, which needs sync_folder() on the folder holding it.
  make_durable(*it->second.node, false);
  return 0;
}

int FakeHost::sync_file_system(const std::string& path) {
  if (!file_system_syncs) return ENOSYS;
  NodePtr n;
  if (int e = find(path, &n)) return e;
  make_durable(*root_, true);  // one file system here
  return 0;
}

int FakeHost::sync_folder(const std::string& path) {
  NodePtr n;
  if (int e = find(path, &n)) return e;
  // A file written, renamed into place and followed only by this call keeps its name after a crash
  // but has just the bytes last synced, none if it was new.
  make_durable(*n, false);
  return 0;
}

void FakeHost::make_durable(Node& n, bool below) {
  if (!n.dir) {
    n.durable_data = n.data;
    return;
  }
  n.durable_children = n.children;
  if (below) {
    for (auto& [name, child] : n.children) make_durable(*child, true);
  }
}

FakeHost::NodePtr FakeHost::durable_copy(const NodePtr& n, bool entries_kept, std::map<const Node*, NodePtr>* done) {
  // One node can be reached by two durable names: after a move from folder x to y with only y
  // synced, both still list it. The map gives both names the same copy, and since it is filled
  // before the entries are walked, a folder met again below itself does not recurse without end.
  if (auto it = done->find(n.get()); it != done->end()) return it->second;
  auto copy = std::make_shared<Node>(*n);
  (*done)[n.get()] = copy;
  // Times, mode and permission flags keep their current values; only bytes and entries go back.
  copy->data = n->durable_data;
  copy->children.clear();
  copy->durable_children.clear();
  for (const auto& [name, child] : entries_kept ? n->children : n->durable_children) {
    copy->children[name] = durable_copy(child, entries_kept, done);
  }
  // What survived is by definition on the disk, so a second crash straight after changes nothing.
  copy->durable_children = copy->children;
  return copy;
}

void FakeHost::crash(bool entries_kept) {
  std::map<const Node*, NodePtr> done;
  root_ = durable_copy(root_, entries_kept, &done);
  fds_.clear();
  children_.clear();
  stored_ = 0;
  // Counted over the copied nodes, not over names, so a file with two names is charged once.
  for (const auto& [old, node] : done) {
    if (!node->dir) stored_ += node->data.size();
  }
}

FakeHost FakeHost::crashed(bool entries_kept) const {
  FakeHost copy = *this;  // shares the nodes, which crash() only reads
  copy.crash(entries_kept);
  return copy;
}

int FakeHost::truncate(int fd, uint64_t size) {
  auto it = fds_.find(fd);
  if (it == fds_.end() || !it->second.writing) return EBADF;
  Node& n = *it->second.node;
  if (size < n.data.size()) {
    stored_ -= n.data.size() - size;
    n.data.resize(size);
  }
  return 0;
}

int FakeHost::close(int fd) { return fds_.erase(fd) == 1 ? 0 : EBADF; }

int FakeHost::stat(const std::string& path, HostStat* st) {
  NodePtr n;
  if (int e = find(path, &n)) return e;
  fill(*n, st);
  return 0;
}

int FakeHost::list_dir(const std::string& path, std::vector<std::string>* out) {
  out->clear();
  NodePtr n;
  if (int e = find(path, &n)) return e;
  if (!n->dir) return ENOTDIR;
  if (!n->readable) return EACCES;
  for (const auto& [name, child] : n->children) out->push_back(name);
  return 0;
}

int FakeHost::rename(const std::string& from, const std::string& to) {
  Where a, b;
  if (int e = locate(from, &a)) return e;
  if (!a.node) return ENOENT;
  if (a.name.empty()) return EBUSY;
  if (int e = locate(to, &b)) return e;
  if (b.name.empty()) return EBUSY;
  if (!a.parent->writable || !b.parent->writable) return EACCES;
  if (b.node == a.node) return 0;
  if (a.node->dir) {
    if (b.node && !b.node->dir) return ENOTDIR;
    if (b.node && !b.node->children.empty()) return ENOTEMPTY;
    // A directory cannot move into itself.
    std::vector<NodePtr> todo = {a.node};
    while (!todo.empty()) {
      NodePtr n = todo.back();
      todo.pop_back();
      // Moving /a to /a/b/c has /a/b as its new parent, which this walk finds below /a.
      if (n == b.parent) return EINVAL;
      for (const auto& [name, child] : n->children) {
        if (child->dir) todo.push_back(child);
      }
    }
  } else if (b.node && b.node->dir) {
    return EISDIR;
  }
  if (b.node && !b.node->dir) stored_ -= b.node->data.size();
  NodePtr moving = a.node;
  // Only the live entries move. Until the folders are synced, a plain crash puts back the old name
  // and whatever the new name held.
  a.parent->children.erase(a.name);
  b.parent->children[b.name] = moving;
  return 0;
}

int FakeHost::unlink(const std::string& path) {
  Where w;
  if (int e = locate(path, &w)) return e;
  if (!w.node) return ENOENT;
  // Past this line w.parent is set, since a path without a last component of its own names a
  // directory.
  if (w.node->dir || w.name.empty()) return EISDIR;
  if (!w.parent->writable) return EACCES;
  stored_ -= w.node->data.size();
  // The durable entry stays until the folder is synced, so a crash can bring the file back. A
  // descriptor still open keeps the node alive.
  w.parent->children.erase(w.name);
  return 0;
}

int FakeHost::write_stdout(const void* buf, size_t n) {
  // Refused whole: with a limit of 10 and 8 bytes held, 3 more fail and add nothing, while 2 more
  // fit.
  if (stdout_limit != 0 && out.size() + n > stdout_limit) return ENOSPC;
  out.append(static_cast<const char*>(buf), n);
  return 0;
}

// A program that is not there still starts successfully, and what is written to it still reaches
// lp_input; the failure shows only as status 127 from wait_child().
int FakeHost::spawn_writer(const std::vector<std::string>& argv, int* fd, int* pid) {
  if (argv.empty()) return EINVAL;
  auto pipe = std::make_shared<Node>();
  pipe->pipe = true;
  if (int e = new_fd(Open{pipe, 0, true, false}, fd)) return e;
  // The child's exit status is settled at once: the program either is there or is not.
  int status = lp_present && argv[0] == "lp" ? lp_status : 127;
  *pid = next_pid_++;
  children_[*pid] = status;
  return 0;
}

int FakeHost::open_default_printer(int* fd, int* job) {
  if (!lp_present) return ENOENT;
  auto pipe = std::make_shared<Node>();
  pipe->pipe = true;
  if (int e = new_fd(Open{pipe, 0, true, false}, fd)) return e;
  *job = next_pid_++;
  // Job numbers share the counter and table of child processes, so wait_child() takes either.
  children_[*job] = 0;  // a job has no exit status of its own
  return 0;
}

int FakeHost::wait_child(int pid, int* status) {
  auto it = children_.find(pid);
  if (it == children_.end()) return ECHILD;
  *status = it->second;
  // A status can be collected once; a second wait for the same pid gives ECHILD.
  children_.erase(it);
  return 0;
}

int FakeHost::today(HostDate* date) {
  *date = today_date;
  return 0;
}

// The parameter hides the clock member of the same name. The answer comes from today_date and the
// separate time-of-day fields, so moving the clock does not change it.
int FakeHost::local_now(HostDateTime* now) {
  now->date = today_date;
  now->hour = now_hour;
  now->minute = now_minute;
  now->second = 0;
  now->utc_offset_minutes = now_offset_minutes;
  return 0;
}

int FakeHost::local_date(int64_t time, HostDate* date) {
  // Beyond about five million years either way the date is of no use.
  constexpr int64_t kLimit = 5'000'000ll * 366 * 86400;
  if (time > kLimit || time < -kLimit) return EOVERFLOW;
  // Rounds down for times before 1970 too: -1 gives day -1, 31 December 1969, where plain division
  // would give day 0.
  int64_t days = time >= 0 ? time / 86400 : -((-time + 86399) / 86400);
  int64_t y, m, d;
  civil_from_days(days, &y, &m, &d);
  date->year = static_cast<int>(y);
  date->month = static_cast<int>(m);
  date->day = static_cast<int>(d);
  return 0;
}

std::string FakeHost::error_text(int host_errno) { return std::strerror(host_errno); }

int FakeHost::try_lock(int fd, int* lock) {
  if (fds_.find(fd) == fds_.end()) return EBADF;
  if (lock_error != 0) return lock_error;
  *lock = next_lock_++;
  return 0;
}

int FakeHost::unlock(int) { return 0; }

int FakeHost::real_path(const std::string& path, std::string* resolved) {
  NodePtr n;
  if (int e = find(path, &n)) return e;
  *resolved = path;
  return 0;
}

int FakeHost::read_link(const std::string& path, std::string*) {
  NodePtr n;
  if (int e = find(path, &n)) return e;
  return EINVAL;  // no entry here is a link
}

int FakeHost::chmod(int fd, unsigned mode) {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return EBADF;
  // The mode is only stored and reported back; opening files goes by the writable and readable
  // flags instead.
  it->second.node->mode = mode;
  return 0;
}

int FakeHost::chown(int fd, unsigned, unsigned) { return fds_.count(fd) > 0 ? 0 : EBADF; }

bool FakeHost::get_env(const std::string& name, std::string* value) {
  auto it = env.find(name);
  if (it == env.end()) return false;
  *value = it->second;
  return true;
}

}  // namespace zorvane
