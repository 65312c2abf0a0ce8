// The one lock a history run takes on the whole board: before its first
// .DIR is read until its files are put in place, so that two history runs
// take the board in turn (neither reads a history file the other is about
// to replace) and a run over thousands of areas holds one descriptor.
#ifndef ZORVANE_DOS_BOARD_LOCK_H_
#define ZORVANE_DOS_BOARD_LOCK_H_

#include <string>

namespace zorvane {

class BoardLock {
 public:
  BoardLock() = default;
  BoardLock(const BoardLock&) = delete;
  BoardLock& operator=(const BoardLock&) = delete;
  ~BoardLock();  // let go of, however the run ends

  // Locks the board whose CONFIG.BBS is at host path `config_path` (on its
  // folder), waiting at least `wait_seconds` on the host's steady clock for
  // another holder, who is named. Still held then: the run ends with error
  // 5. A file system that cannot lock: a warning, and the run goes on.
  void take(const std::string& config_path, unsigned wait_seconds, const std::string& prog);

 private:
  int fd_ = -1;
  int handle_ = -1;
};

}  // namespace zorvane

#endif  // ZORVANE_DOS_BOARD_LOCK_H_
