// Which names of a board the run trusts to lead where they seem to. A run
// is often root's, on a board folder that less trusted users can write to:
// a symbolic link they plant (a report file's name pointing at a system
// file, a .DIR pointing at a secret) must not make the run write or read
// what it names. A symbolic link is followed only when it belongs to the
// run's user, to root or to the owner of what it finally names, each link
// of a chain judged by itself; a regular file of more than one name (hard
// links) is used only when it belongs to the run's user or to the owner of
// its folder. Only the file's own name is judged, not the folders on the way.
#ifndef ZORVANE_DOS_LINK_TRUST_H_
#define ZORVANE_DOS_LINK_TRUST_H_

#include <string>

#include "base/dos_error.h"
#include "os/host.h"

namespace zorvane {

// Where a symbolic link leads, and whether the run may follow it.
struct LinkEnd {
  std::string path;   // the chain's end, as the links spell it
  HostStat st;        // its lstat (no link), when it exists
  bool dangling = false;  // nothing is there: a link to nothing
  // Why the run does not follow the chain ("" when it may): the refused
  // link, both owners and the fix.
  std::string refusal;
};

// Follows the chain of links from host path `path`, whose lstat is `link`
// (a symbolic link), judging each link by its owner. Returns kDosOk with
// *end filled in (end->refusal says whether it may be followed), or the
// DOS error of a host failure on the way, its reason in *why.
DosError follow_links(const std::string& path, const HostStat& link, LinkEnd* end, std::string* why);

// Why a regular file of more than one name, `st` of host path `path`, is
// not to be used ("" when it may be, or has one name). May look at its folder.
std::string hard_link_refusal(const std::string& path, const HostStat& st);

// A user as diagnostics name it: the host's name for it, else "uid N".
std::string owner_text(unsigned uid);

}  // namespace zorvane

#endif  // ZORVANE_DOS_LINK_TRUST_H_
