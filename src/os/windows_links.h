// The reparse points on the way of a Windows path (symbolic links and
// junctions in a folder's place), judged by their owners before a host
// operation uses the path: one is followed only when it belongs to the
// run's user, to the Administrators or SYSTEM (Windows' root), or to the
// owner of the folder it finally names, each link of a chain judged by
// itself. Windows names files by whole paths, so a folder swapped for a
// link between this look and the operation is not caught here.
#ifndef ZORVANE_OS_WINDOWS_LINKS_H_
#define ZORVANE_OS_WINDOWS_LINKS_H_

#include <string>

namespace zorvane {

class WindowsLinks {
 public:
  // 0 when every reparse point on the way of wide path `path` (its
  // folders, and with `last_too` the last component as well) may be
  // followed, else kUntrustedLink, with why in refusal(). A folder that
  // cannot be looked at is left to the operation itself to fail on.
  int judge_way(const std::wstring& path, bool last_too);
  const std::string& refusal() const { return refusal_; }

 private:
  int judge_link(const std::wstring& link);
  std::string refusal_;
};

}  // namespace zorvane

#endif  // ZORVANE_OS_WINDOWS_LINKS_H_
