// A file the run has written whole and not yet put in place: a report file
// under a temporary name, a history successor, or a file that takes no
// temporary (a FIFO, a device, a file whose folder takes no new file) held
// in memory. Letting go of one that was never put in place removes its
// temporary and closes what it holds, so a run that ends early changes nothing.
#ifndef ZORVANE_DOS_PENDING_FILE_H_
#define ZORVANE_DOS_PENDING_FILE_H_

#include <string>
#include <utility>

#include "base/board_files.h"
#include "os/temporaries.h"

namespace zorvane {

struct PendingFile {
  // The name diagnostics give it: "DOS name (host path)", or the host path.
  std::string name;
  // The host path it is put at.
  std::string final_path;
  // Its temporary's host path, and what the temporary is (device, inode),
  // and the folder it was made in; "" for a file held in memory.
  std::string temporary;
  TemporaryId temporary_id = kNoTemporary;
  FileIdentity temporary_identity{0, 0};
  std::string folder;
  FileIdentity folder_identity{0, 0};
  // Held in memory: the descriptor it is written through at the end, and
  // its bytes; a regular file is emptied of what it held beyond them.
  int fd = -1;
  std::string bytes;
  bool regular = false;
  // Its bytes have reached the disk already (synced by themselves).
  bool synced = false;
  // The file it replaces ({0, 0}: none, or not a regular file).
  FileIdentity target_identity{0, 0};
  // A successor: the history file it replaces must still be the one the
  // run read ({0, 0}: there was none, and none may have come).
  bool history = false;
  FileIdentity history_identity{0, 0};

  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  PendingFile(PendingFile&& other) noexcept { take(other); }
  PendingFile& operator=(PendingFile&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~PendingFile() { release(); }

  // Removes the temporary and closes the descriptor (nothing is put in place).
  void release();
  // The temporary now bears its final name: nothing is left to remove.
  void placed();

 private:
  void take(PendingFile& other) noexcept;
};

}  // namespace zorvane

#endif  // ZORVANE_DOS_PENDING_FILE_H_
