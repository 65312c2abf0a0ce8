// A board for history-mode runs of the real binary: a few areas, each with
// a .DIR file and (unless told otherwise) an old .DLS history file, in a
// fresh directory under /dev/shm when it can be had (the runs' fsyncs then
// cost nothing), else under the temporary directory. The board's root is
// drive C: and holds CONFIG.BBS, so a run starts in root().
#ifndef ZORVANE_TESTS_SUPPORT_HISTORY_BOARD_H_
#define ZORVANE_TESTS_SUPPORT_HISTORY_BOARD_H_

#include <string>
#include <utility>
#include <vector>

#include "tests/support/board.h"

namespace zorvane::testkit {

struct HistoryArea {
  std::string name;             // as FILE1.DEF names it; also its folder's and files' names
  std::vector<FileSpec> files;  // its .DIR entries
  std::vector<SaveSpec> old;    // its .DLS before any run
  bool has_old = true;          // false: the area has no .DLS to start with
};

class HistoryBoard {
 public:
  explicit HistoryBoard(std::vector<HistoryArea> areas,
                        const std::string& sysname = "HISTORY BOARD");
  ~HistoryBoard();
  HistoryBoard(const HistoryBoard&) = delete;
  HistoryBoard& operator=(const HistoryBoard&) = delete;

  const std::string& root() const { return root_; }
  size_t size() const { return areas_.size(); }
  const HistoryArea& area(size_t a) const { return areas_[a]; }
  // The host folder of area a (root/FILES/NAME) and its files.
  std::string folder(size_t a) const;
  std::string dir_path(size_t a) const;
  std::string dls_path(size_t a) const;
  std::string successor_path(size_t a) const;  // NAME.$$$
  // C:\SL\FILE1.DEF, one line per area: "NAME;NAME files;C:\FILES\NAME\".
  std::string def_file() const { return root_ + "/SL/FILE1.DEF"; }
  std::string old_dls(size_t a) const;
  // The history file any complete history run leaves: for each active entry
  // of the .DIR, its name and counter as the .DIR holds them.
  std::string new_dls(size_t a) const;
  // Every area's .DLS back as it was before any run (dated 7 Nov 1993), and
  // nothing else in the areas' folders.
  void reset() const;
  std::vector<std::pair<std::string, std::string>> env() const {
    return {{"ZORVANE_DRIVE_C", root_}};
  }

 private:
  std::vector<HistoryArea> areas_;
  std::string root_;
};

// /dev/shm when it is a writable directory, else the temporary directory.
std::string fast_temp_parent();

}  // namespace zorvane::testkit

#endif  // ZORVANE_TESTS_SUPPORT_HISTORY_BOARD_H_
