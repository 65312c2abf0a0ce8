// The host files of the board that a run reads or replaces (CONFIG.BBS,
// FILE*.DEF, .DIR and .DLS files), by identity (device, inode): none of them
// is ever overwritten by a report file.
#ifndef ZORVANE_BASE_BOARD_FILES_H_
#define ZORVANE_BASE_BOARD_FILES_H_

#include <cstdint>
#include <set>
#include <utility>

namespace zorvane {

using FileIdentity = std::pair<uint64_t, uint64_t>;

class BoardFiles {
 public:
  void add(FileIdentity id) { ids_.insert(id); }
  void remove(FileIdentity id) { ids_.erase(id); }
  bool holds(FileIdentity id) const { return ids_.count(id) > 0; }

 private:
  std::set<FileIdentity> ids_;
};

}  // namespace zorvane

#endif  // ZORVANE_BASE_BOARD_FILES_H_
