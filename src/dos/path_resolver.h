// DOS file names to host paths. "\" and "/" both separate components; "L:"
// names drive L, whose root is the host directory in ZORVANE_DRIVE_L, else
// the one the run's drive table gives (the folders a DOSBox configuration
// mounts); a leading separator starts at "/"; anything else is relative to the current
// directory. Each component is looked up in its host directory: an entry of
// exactly that name wins, else the first (in byte order) that is equal
// ignoring ASCII letter case. A final "." is dropped ("AREAS." is "AREAS").
// Names are never shortened.
#ifndef ZORVANE_DOS_PATH_RESOLVER_H_
#define ZORVANE_DOS_PATH_RESOLVER_H_

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/board_files.h"
#include "base/dos_error.h"
#include "os/host_paths.h"  // the host path rules the resolver builds paths with

namespace zorvane {

// The host folder of each DOS drive that has one without a ZORVANE_DRIVE_
// variable: the folders a DOSBox configuration mounts (driver/dosbox_conf.h).
struct DriveTable {
  std::array<std::string, 26> root;  // drive A: to Z:, "" when it has none
  std::string source;  // the DOSBox configuration the folders are from ("" for none)
  FileIdentity source_identity{0, 0};  // which host file it is
};

// Hands the resolver the drive table it consults from now on (nullptr: none,
// only the variables count); returns the one it had. The run sequence hands
// it the run state's own table for the length of a run.
const DriveTable* use_drive_table(const DriveTable* drives);

// Why a name could not be resolved, for diagnostics: the host path as far
// as it was worked out, and the reason in words ("drive D: is not mapped
// (set ZORVANE_DRIVE_D, or ...)", "no directory FILES\GAMES in /srv/bbs", ...).
struct ResolveFailure {
  std::string host_path;
  std::string reason;
};

// The listings of the directories a run creates files in, for the lookups
// of the names of those files in another case: each directory is listed
// once, and its listing is kept up to date with the entries the run itself
// creates, renames and removes there, so that the answers are those a fresh
// listing would give while creating thousands of report files costs one
// listing. A directory is known by its device and inode, whatever path
// names it.
class DirListings {
 public:
  // The entry of host directory `dir` equal to `part` ignoring case, the
  // first in byte order: 0 and *found, ENOENT when there is none, or the
  // host error of listing it (*no_dir: the directory itself is missing).
  // An entry found in a listing taken earlier is checked to be still there
  // (another process may have removed it); when it is not, the directory is
  // listed again. One made since by another process is not seen.
  int find_other_case(const std::string& dir, const std::string& part, std::string* found, bool* no_dir);
  // The same lookup in a listing taken for it alone, and let go of after.
  static int find_other_case_once(const std::string& dir, const std::string& part, std::string* found,
                                  bool* no_dir);
  // The run made an entry at host path `path`, or removed the one there.
  void added(const std::string& path);
  void removed(const std::string& path);
  // Forgets every listing: the run made an entry it cannot place.
  void clear();

 private:
  // Orders names as DOS compares them (ASCII letters upper-cased), then
  // byte by byte: the entries equal to a name ignoring case stand together,
  // the first in byte order first, and the name upper-cased before them all.
  struct CaseFolded {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Listing = std::set<std::string, CaseFolded>;
  // A directory's host path made whole, with "." and empty components dropped.
  static std::string key(const std::string& dir);
  // The listing taken of host directory `dir` (whose key is `k`), under
  // this spelling or another one of the same directory (nullptr: none; *e:
  // why the directory could not be looked at; *id: the directory's when it
  // was looked at).
  Listing* known(const std::string& dir, const std::string& k, int* e, std::pair<uint64_t, uint64_t>* id);
  // Lists host directory `dir` into *l, in place of what it held.
  static int list_into(const std::string& dir, Listing* l);
  // The first entry of `l` equal to `part` ignoring case, in byte order.
  static bool first_match(const Listing& l, const std::string& part, std::string* found);
  // The listing of the directory holding `path`, if it was taken; the
  // entry's name in *name.
  Listing* listing_of(const std::string& path, std::string* name);

  std::map<std::pair<uint64_t, uint64_t>, Listing> listings_;  // by the directory's (device, inode)
  std::unordered_map<std::string, Listing*> by_path_;          // each spelling met, to its listing
};

// For opening: every component must exist. Returns kDosOk, or DOS error 2
// (file not found) or 3 (path not found, unmapped drive). With `listings`,
// names are looked for in another case in the run's listings.
DosError resolve_existing(const std::string& dos_name, std::string* host_path, ResolveFailure* why = nullptr,
                          DirListings* listings = nullptr);
// The same for a file of the run's own that must still be a plain file:
// a symbolic link in its place (planted by another process) is refused (5).
DosError resolve_own_file(const std::string& dos_name, std::string* host_path, ResolveFailure* why = nullptr,
                          DirListings* listings = nullptr);
// For creating or renaming onto: the directories must exist; the final
// component reuses an existing entry equal to it ignoring case, else keeps
// the name exactly as given. *exists tells whether such an entry was found.
// With `listings`, as for resolve_existing.
DosError resolve_for_create(const std::string& dos_name, std::string* host_path, bool* exists,
                            ResolveFailure* why = nullptr, DirListings* listings = nullptr);
// A directory (for directory searches); the empty name is the current directory.
DosError resolve_directory(const std::string& dos_dir, std::string* host_path, ResolveFailure* why = nullptr);

// False, with the reason in *why, when a DOS name starts with a drive that
// has no host directory. No host operation.
bool drive_is_mapped(const std::string& dos_name, std::string* why);

// A host path as a diagnostic shows it: a relative one made whole.
std::string shown_host_path(const std::string& path);

}  // namespace zorvane

#endif  // ZORVANE_DOS_PATH_RESOLVER_H_
