// The host files that a run reads or replaces (CONFIG.BBS, FILE*.DEF, .DIR
// and .DLS files, successors, the lists and configuration it reads), by
// identity (device, inode), and the files it is still to make by their
// host path (as the host compares paths) with what each is: none of them is
// ever overwritten by a report file.
#ifndef ZORVANE_BASE_BOARD_FILES_H_
#define ZORVANE_BASE_BOARD_FILES_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace zorvane {

using FileIdentity = std::pair<uint64_t, uint64_t>;

class BoardFiles {
 public:
  void add(FileIdentity id) { ids_.insert(id); }
  void remove(FileIdentity id) { ids_.erase(id); }
  bool holds(FileIdentity id) const { return ids_.count(id) > 0; }
  // A file the run is to make at `key`, `role` saying what it is ("history
  // file", "JSON document"); the first role given a key stays.
  void add_name(const std::string& key, const std::string& role = "history file") { names_.emplace(key, role); }
  // What the run's file at `key` is, when it is one and not of `role` ("" otherwise).
  std::string other_role(const std::string& key, const std::string& role) const {
    auto it = names_.find(key);
    return it == names_.end() || it->second == role ? std::string() : it->second;
  }

 private:
  std::set<FileIdentity> ids_;
  std::map<std::string, std::string> names_;
};

}  // namespace zorvane

#endif  // ZORVANE_BASE_BOARD_FILES_H_
