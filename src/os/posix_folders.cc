#include "os/posix_folders.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "os/host.h"

namespace zorvane {
namespace {

// As many links as Linux follows in one name.
constexpr int kMaxLinks = 40;
// Folders held at once: enough for the folders a run goes back to (the
// board's, the bulletin folder, an area's while it is scanned), few beside
// the descriptor limit.
constexpr size_t kHeldMax = 256;

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

bool running_out(int e) { return e == EMFILE || e == ENFILE; }

struct Parsed {
  bool absolute = false;
  std::vector<std::string> parts;  // without "" and "."
  bool names_folder = false;       // ends in "/", "." or "..": the last part is a folder
};

Parsed parse(const std::string& path) {
  Parsed p;
  p.absolute = !path.empty() && path[0] == '/';
  size_t i = 0;
  std::string last;
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    last = path.substr(i, end - i);
    if (!last.empty() && last != ".") p.parts.push_back(last);
    i = end + 1;
  }
  p.names_folder = last.empty() || last == "." || last == "..";
  return p;
}

std::string key_of(bool absolute, const std::vector<std::string>& parts, size_t n) {
  std::string k = absolute ? "/" : "";
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) k += '/';
    k += parts[i];
  }
  return k;
}

// Walks `rest` from `dir` with no symbolic link followed on the way or at
// its end, in one call: ELOOP when it meets one.
int open_without_links(int dir, const std::string& rest, int flags, int* fd) {
#ifdef SYS_openat2
  struct open_how how = {};
  how.flags = static_cast<uint64_t>(flags);
  how.mode = (flags & O_CREAT) != 0 ? 0666 : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  long r;
  do {
    r = ::syscall(SYS_openat2, dir, rest.c_str(), &how, sizeof how);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return errno;
  *fd = static_cast<int>(r);
  return 0;
#else
  (void)dir, (void)rest, (void)flags, (void)fd;
  return ENOSYS;
#endif
}

std::string owner_text(unsigned uid) {
  const std::string name = user_name_of(uid);
  return name.empty() ? "uid " + std::to_string(uid) : name;
}

}  // namespace

std::string user_name_of(unsigned uid) {
  struct passwd pw;
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (::getpwuid_r(static_cast<uid_t>(uid), &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) return "";
  return found->pw_name != nullptr ? std::string(found->pw_name) : std::string();
}

int open_whole_without_links(const std::string& path, int flags, int* fd) {
  return open_without_links(AT_FDCWD, path, flags, fd);
}

HeldFolder::~HeldFolder() {
  if (fd >= 0) ::close(fd);
}

int FolderEntry::dir_fd() const { return at ? at->fd : AT_FDCWD; }

// Whether `path` is whole and plain ("/a/b/c": no "", "." or ".." part),
// so that its folder's key is the path up to its last "/".
bool plain_whole(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (size_t at = 1; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

int HeldFolders::entry(const std::string& path, FolderEntry* out) {
  std::lock_guard<std::mutex> hold(mu_);
  if (path.find('/') == std::string::npos && path != "." && path != "..") {
    out->at.reset();  // a name in the current directory
    out->name = path;
    return 0;
  }
  if (plain_whole(path)) {
    // The common case, a folder held already: found without taking the path apart.
    const size_t cut = path.rfind('/');
    if (auto held = cached(cut == 0 ? std::string_view("/") : std::string_view(path).substr(0, cut))) {
      out->at = std::move(held);
      out->name.assign(path, cut + 1);
      return 0;
    }
  }
  const Parsed p = parse(path);
  int links = 0;
  if (p.names_folder || p.parts.empty()) {
    out->name.assign(1, '.');  // not = ".": GCC 12 warns falsely (-Wrestrict) of that
    return walk(p.absolute, p.parts, p.parts.size(), &out->at, &links);
  }
  out->name = p.parts.back();
  return walk(p.absolute, p.parts, p.parts.size() - 1, &out->at, &links);
}

int HeldFolders::folder(const std::string& path, std::shared_ptr<HeldFolder>* out) {
  std::lock_guard<std::mutex> hold(mu_);
  if (plain_whole(path)) {
    if (auto held = cached(path)) {
      *out = std::move(held);
      return 0;
    }
  }
  const Parsed p = parse(path);
  int links = 0;
  return walk(p.absolute, p.parts, p.parts.size(), out, &links);
}

void HeldFolders::current_dir_changed() {
  std::lock_guard<std::mutex> hold(mu_);
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->first[0] == '/') {
      ++it;
      continue;
    }
    ages_.erase(it->second.age);
    it = cache_.erase(it);
  }
}

void HeldFolders::let_go() {
  std::lock_guard<std::mutex> hold(mu_);
  cache_.clear();
  ages_.clear();
}

std::string HeldFolders::last_refusal() {
  std::lock_guard<std::mutex> hold(mu_);
  return last_refusal_;
}

std::shared_ptr<HeldFolder> HeldFolders::cached(std::string_view key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) return nullptr;
  ages_.splice(ages_.begin(), ages_, it->second.age);
  return it->second.folder;
}

void HeldFolders::keep(const std::string& key, const std::shared_ptr<HeldFolder>& folder) {
  if (key.empty()) return;  // the current directory: held by the system
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    it->second.folder = folder;
    ages_.splice(ages_.begin(), ages_, it->second.age);
    return;
  }
  if (cache_.size() >= kHeldMax) {
    cache_.erase(ages_.back());
    ages_.pop_back();
  }
  ages_.push_front(key);
  cache_.emplace(key, Cached{folder, ages_.begin()});
}

// The folder of the first n parts, from the deepest one held: walked in one
// call while no link is on the way, else a component at a time.
int HeldFolders::walk(bool absolute, const Parts& parts, size_t n, std::shared_ptr<HeldFolder>* out, int* links) {
  out->reset();
  // The key of every first k parts is the start of the whole one.
  const std::string whole = key_of(absolute, parts, n);
  std::vector<size_t> ends(n + 1, absolute ? 1 : 0);
  for (size_t i = 0, at = ends[0]; i < n; ++i) {
    at += (i > 0 ? 1 : 0) + parts[i].size();
    ends[i + 1] = at;
  }
  size_t k = n;
  std::shared_ptr<HeldFolder> from;
  for (; k > 0; --k) {
    from = cached(std::string_view(whole).substr(0, ends[k]));
    if (from) break;
  }
  if (k == n && (from || !absolute)) {
    *out = from;  // held already, or the current directory itself
    return 0;
  }
  if (whole_walk_ && k < n) {
    std::string rest = k == 0 && absolute ? "/" : "";
    for (size_t i = k; i < n; ++i) rest += (i > k ? "/" : "") + parts[i];
    int fd = -1;
    int e = open_without_links(from ? from->fd : AT_FDCWD, rest, kFolderFlags, &fd);
    if (running_out(e)) {
      cache_.clear();
      ages_.clear();
      e = open_without_links(from ? from->fd : AT_FDCWD, rest, kFolderFlags, &fd);
    }
    if (e == 0) {
      *out = std::make_shared<HeldFolder>(fd);
      keep(whole, *out);
      return 0;
    }
    if (e == ENOSYS || e == EINVAL || e == E2BIG || e == EPERM) {
      whole_walk_ = false;  // a system without openat2 (or a filter that forbids it)
    } else if (e != ELOOP) {
      return e;  // a folder missing, or a file on the way: as the system says
    }
  }
  if (k == 0 && absolute) {
    from = cached("/");
    if (!from) {
      const int fd = ::open("/", kFolderFlags);
      if (fd < 0) return errno;
      from = std::make_shared<HeldFolder>(fd);
      keep("/", from);
    }
  }
  for (size_t i = k; i < n; ++i) {
    std::shared_ptr<HeldFolder> next;
    if (int e = step(absolute, parts, i, from, &next, links)) return e;
    from = std::move(next);
    keep(whole.substr(0, ends[i + 1]), from);
  }
  *out = from;
  return 0;
}

// Component `at` of `parts`, in the folder `from` (the current directory
// when null): a folder, or a symbolic link judged by its owner and the
// owner of the folder its target finally names.
int HeldFolders::step(bool absolute, const Parts& parts, size_t at, const std::shared_ptr<HeldFolder>& from,
                      std::shared_ptr<HeldFolder>* out, int* links) {
  const int dir = from ? from->fd : AT_FDCWD;
  const char* name = parts[at].c_str();
  int fd = ::openat(dir, name, kFolderFlags | O_NOFOLLOW);
  if (fd < 0 && running_out(errno)) {
    cache_.clear();
    ages_.clear();
    fd = ::openat(dir, name, kFolderFlags | O_NOFOLLOW);
  }
  if (fd >= 0) {
    *out = std::make_shared<HeldFolder>(fd);
    return 0;
  }
  if (errno != ENOTDIR && errno != ELOOP) return errno;
  struct stat link;
  if (::fstatat(dir, name, &link, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISLNK(link.st_mode)) return ENOTDIR;
  if (++*links > kMaxLinks) return ELOOP;
  std::string target(256, '\0');
  for (;;) {
    const ssize_t got = ::readlinkat(dir, name, target.data(), target.size());
    if (got < 0) return errno;
    if (static_cast<size_t>(got) < target.size()) {
      target.resize(static_cast<size_t>(got));
      break;
    }
    target.resize(target.size() * 2);
  }
  if (target.empty()) return ENOENT;
  // The target is walked as a folder of its own, from the link's folder
  // when relative: each link met there is judged by itself.
  const Parsed t = parse(target);
  const bool end_absolute = t.absolute || absolute;
  Parts end_parts;
  if (!t.absolute) end_parts.assign(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(at));
  end_parts.insert(end_parts.end(), t.parts.begin(), t.parts.end());
  std::shared_ptr<HeldFolder> end;
  if (int e = walk(end_absolute, end_parts, end_parts.size(), &end, links)) return e;
  struct stat folder;
  if (::fstatat(end ? end->fd : AT_FDCWD, ".", &folder, 0) != 0) return errno;
  const unsigned user = static_cast<unsigned>(::geteuid());
  const unsigned owner = static_cast<unsigned>(link.st_uid);
  if (owner != user && owner != 0 && owner != static_cast<unsigned>(folder.st_uid)) {
    last_refusal_ = refusal(key_of(absolute, parts, at + 1), owner,
                            key_of(end_absolute, end_parts, end_parts.size()), static_cast<unsigned>(folder.st_uid));
    return kUntrustedLink;
  }
  *out = std::move(end);
  return 0;
}

std::string HeldFolders::shown(const std::string& key) {
  if (!key.empty() && key[0] == '/') return key;
  char buf[4096];
  const std::string cwd = ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string(".");
  if (key.empty()) return cwd;
  return cwd == "/" ? "/" + key : cwd + "/" + key;
}

std::string HeldFolders::refusal(const std::string& link, unsigned link_uid, const std::string& end,
                                 unsigned end_uid) {
  const std::string end_name = user_name_of(end_uid);
  return "the folder " + shown(link) + " on the way is a symbolic link owned by " + owner_text(link_uid) + " to " +
         shown(end) + ", owned by " + owner_text(end_uid) +
         ": not followed, as a link is followed only when it belongs to the run's user (" +
         owner_text(static_cast<unsigned>(::geteuid())) + "), to root or to the owner of what it names (chown -h " +
         (end_name.empty() ? std::to_string(end_uid) : end_name) + " " + shown(link) +
         ", or run as the board's owner)";
}

}  // namespace zorvane
