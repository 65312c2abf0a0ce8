/*
 * Decides whether a name that is a symbolic link, or a file of several hard links, may be used,
 * judging by who owns what. follow_links() walks a chain by hand, noting each link's owner, and
 * judges the links once the end is known. A refusal is text, not an error code: follow_links() can
 * return kDosOk with end->refusal set, so a caller must look at both. hard_link_refusal() likewise
 * answers with text, empty when the file may be used.
 */
#include "dos/link_trust.h"

#include <cerrno>
#include <vector>

#include "dos/host_error.h"
#include "dos/path_resolver.h"
#include "os/host_paths.h"

namespace zorvane {
namespace {

// As many links as Linux follows in one name.
constexpr size_t kMaxLinks = 40;

struct Link {
  std::string path;
  unsigned uid = 0;
};

// A user as the fix's chown names it: its name, else its number.
std::string chown_name(unsigned uid) {
  const std::string name = host().user_name(uid);
  return name.empty() ? std::to_string(uid) : name;
}

DosError host_failure(int e, std::string* why) {
  *why = host().error_text(e);
  return dos_error(e);
}

// Why the chain from `first` is not followed, for its link `refused`.
std::string link_refusal(const std::string& first, const Link& refused, const LinkEnd& end) {
  const unsigned user = host().user_id();
  std::string text = refused.path == first
                         ? "a symbolic link owned by " + owner_text(refused.uid)
                         : "a chain of symbolic links whose link " + shown_host_path(refused.path) + " is owned by " +
                               owner_text(refused.uid);
  text += " to " + shown_host_path(end.path);
  text += end.dangling ? " (which is not there)" : ", owned by " + owner_text(end.st.uid);
  text += ": not followed, as a link is followed only when it belongs to the run's user (" + owner_text(user) +
          "), to root or to the owner of what it names (chown -h " +
          chown_name(end.dangling ? user : end.st.uid) + " " + shown_host_path(refused.path) +
          ", or run as the board's owner)";
  return text;
}

}  // namespace

std::string owner_text(unsigned uid) {
  const std::string name = host().user_name(uid);
  return name.empty() ? "uid " + std::to_string(uid) : name;
}

DosError follow_links(const std::string& path, const HostStat& link, LinkEnd* end, std::string* why) {
  *end = LinkEnd();
  std::vector<Link> chain;
  std::string at = path;
  HostStat st = link;
  while (st.is_symlink) {
    // Ends a loop of links too: 40 links leading to a file pass, but a 41st is refused, with
    // end->st left at its default.
    if (chain.size() == kMaxLinks) {
      end->path = at;
      end->refusal = "a chain of more than " + std::to_string(kMaxLinks) + " symbolic links: not followed";
      return kDosOk;
    }
    chain.push_back({at, st.uid});
    std::string target;
    int e = host().read_link(at, &target);
    // real_path() starts from `path` again and resolves the whole chain, so later links get no
    // entry in `chain`.
    if (e == ENOSYS) {
      // A host that does not tell what a link holds: the chain's end at
      // once, the chain judged by its first link.
      e = host().real_path(path, &target);
    } else if (e == 0 && !is_absolute_host_path(target)) {
      target = host_join(host_folder_of(at), target);  // relative to the link's own folder
    }
    if (e == ENOENT || e == ENOTDIR) {
      end->dangling = true;
      break;
    }
    if (e != 0) return host_failure(e, why);
    at = target;
    e = host().lstat(at, &st);
    // `at` is already the missing target here, so end->path names what is not there.
    if (e == ENOENT || e == ENOTDIR) {
      end->dangling = true;
      break;
    }
    if (e != 0) return host_failure(e, why);
  }
  end->path = at;
  if (!end->dangling) end->st = st;
  const unsigned user = host().user_id();
  // Runs after end->path and end->st are set, since link_refusal() words its text from them.
  for (const Link& l : chain) {
    // For user 1000, a link of uid 1001 passes if the file it leads to is also 1001's, but not if
    // that is 1002's. With a dangling chain `st` describes no target, so that comparison is
    // skipped.
    const bool trusted = l.uid == user || l.uid == 0 || (!end->dangling && l.uid == st.uid);
    if (!trusted) {
      end->refusal = link_refusal(path, l, *end);
      break;
    }
  }
  return kDosOk;
}

std::string hard_link_refusal(const std::string& path, const HostStat& st) {
  if (!st.is_regular || st.nlink <= 1) return "";
  const unsigned user = host().user_id();
  if (st.uid == user) return "";
  const std::string folder = host_folder_of(path);
  HostStat dir;
  // A bare file name has no folder part, so the current directory is asked for.
  const int e = host().stat(folder.empty() ? "." : folder, &dir);
  // A failed stat() falls through to the refusal: an owner that cannot be told does not count as a
  // match.
  if (e == 0 && dir.uid == st.uid) return "";
  return "a file of " + std::to_string(st.nlink) + " names (hard links) owned by " + owner_text(st.uid) +
         (e == 0 ? " in a folder owned by " + owner_text(dir.uid) : " in a folder whose owner cannot be told (" +
                                                                          host().error_text(e) + ")") +
         ": not used, as a file of more than one name is used only when it belongs to the run's user (" +
         owner_text(user) + ") or to its folder's owner (copy it to a file of its own, or run as the board's owner)";
}

}  // namespace zorvane
