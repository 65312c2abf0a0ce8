// The folders of POSIX paths, walked one component at a time from held
// folder descriptors, so that a host operation acts on the last component
// relative to a folder that was judged, never by a path the system could
// resolve again. A run is often root's, on a board that less trusted users
// can write to: a symbolic link planted in a folder's place (or swapped in
// after the folder was walked) must not lead the run elsewhere. A link on
// the way is followed only when it belongs to the run's user, to root or to
// the owner of the folder it finally names, each link of a chain judged by
// itself; otherwise the operation fails with kUntrustedLink.
#ifndef ZORVANE_OS_POSIX_FOLDERS_H_
#define ZORVANE_OS_POSIX_FOLDERS_H_

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorvane {

// A folder descriptor (O_PATH), closed when the last holder lets it go.
struct HeldFolder {
  int fd = -1;
  explicit HeldFolder(int f) : fd(f) {}
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
};

// Where an operation on a path acts: `name` in the folder `at` (the current
// directory when `at` is null). `name` is "." when the path names a folder
// itself ("/", "a/..", "a/").
struct FolderEntry {
  std::shared_ptr<HeldFolder> at;
  std::string name;
  int dir_fd() const;
};

// The name of user `uid` ("" when the system does not tell).
std::string user_name_of(unsigned uid);

// Opens `path` with no symbolic link followed anywhere on it, in one call
// that takes no descriptor but the one it opens (the way left when
// descriptors run out): ELOOP where a link is met, ENOSYS on a system that
// cannot.
int open_whole_without_links(const std::string& path, int flags, int* fd);

class HeldFolders {
 public:
  // Walks the folders of `path` (every component but the last).
  int entry(const std::string& path, FolderEntry* out);
  // Walks every component of `path` as a folder, the last one too (a folder
  // to list or to enter is one on the way of every name in it).
  int folder(const std::string& path, std::shared_ptr<HeldFolder>* out);
  // The folders held for relative paths go: the current directory changed.
  void current_dir_changed();
  // Every held folder goes (descriptors are running out); those in use stay
  // open until their operation ends.
  void let_go();
  // Why the last folder link was refused: the link, its owner, its end's
  // owner and the fix.
  std::string last_refusal();

 private:
  using Parts = std::vector<std::string>;
  // Looked up by a part of the path itself, with no string made.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view k) const { return std::hash<std::string_view>()(k); }
  };
  struct Cached {
    std::shared_ptr<HeldFolder> folder;
    std::list<std::string>::iterator age;
  };

  int walk(bool absolute, const Parts& parts, size_t n, std::shared_ptr<HeldFolder>* out, int* links);
  int step(bool absolute, const Parts& parts, size_t at, const std::shared_ptr<HeldFolder>& from,
           std::shared_ptr<HeldFolder>* out, int* links);
  std::shared_ptr<HeldFolder> cached(std::string_view key);
  void keep(const std::string& key, const std::shared_ptr<HeldFolder>& folder);
  std::string shown(const std::string& key);
  std::string refusal(const std::string& link, unsigned link_uid, const std::string& end, unsigned end_uid);

  std::mutex mu_;
  std::unordered_map<std::string, Cached, KeyHash, std::equal_to<>> cache_;
  std::list<std::string> ages_;  // the newest first
  std::string last_refusal_;
  bool whole_walk_ = true;  // openat2 is there to walk the folders without links in one call
};

}  // namespace zorvane

#endif  // ZORVANE_OS_POSIX_FOLDERS_H_
