/*
 * Lets go of a descriptor and a temporary, or hands both to another object and leaves the giver
 * nothing to release.
 */
#include "dos/pending_file.h"

#include "os/host.h"

namespace zorvane {

void PendingFile::release() {
  if (fd >= 0) host().close(fd);
  fd = -1;
  if (!temporary.empty()) host().unlink(temporary);
  // Comes last because it clears the path the unlink needs.
  placed();
}

void PendingFile::placed() {
  forget_temporary(temporary_id);
  temporary_id = kNoTemporary;
  temporary.clear();
}

// Overwrites without releasing, so whatever this object held must already be let go.
void PendingFile::take(PendingFile& other) noexcept {
  name = std::move(other.name);
  final_path = std::move(other.final_path);
  // A moved-from string may keep its text, and the source's destructor would then unlink the file
  // now held here.
  temporary = std::exchange(other.temporary, std::string());
  temporary_id = std::exchange(other.temporary_id, kNoTemporary);
  temporary_identity = other.temporary_identity;
  target_identity = other.target_identity;
  synced = other.synced;
  folder = std::move(other.folder);
  folder_identity = other.folder_identity;
  fd = std::exchange(other.fd, -1);
  bytes = std::move(other.bytes);
  regular = other.regular;
  history = other.history;
  history_identity = other.history_identity;
}

}  // namespace zorvane
