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
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// The listings of the directories a run looks up names in another case
// in: each directory is listed once, and its listing is kept up to date
// with the entries the run itself creates, renames and removes there, so
// that the answers are those a fresh listing would give while opening and
// creating thousands of files costs one listing. Each listing is an index by
// name upper-cased, so a lookup costs the same however many entries the
// directory has. A directory is known by its device and inode, whatever
// path names it.
class DirListings {
 public:
  // While it lives it is also the listings of the lookups that name none
  // (the opening of every board file), the newest one when several live: a
  // run's listings serve every name the run resolves, so that a board whose
  // host names differ in case from its DOS names (as under DOSBox) lists
  // each folder once, not once for every area in it.
  DirListings();
  ~DirListings();
  DirListings(const DirListings&) = delete;
  DirListings& operator=(const DirListings&) = delete;
  // The listings of the lookups that name none (nullptr: none lives).
  static DirListings* current();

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

  // For a folder on the way to a name: whether the listing of host
  // directory `dir` was taken earlier (it is found without a host
  // operation) and holds no entry named `part` exactly. The folder is then
  // looked for in that listing alone, without the stat of its name as
  // spelled (which would fail: a folder of that name made since by another
  // process is not seen, as with one in another case).
  bool listed_without(const std::string& dir, const std::string& part) const;
  // The lookup in that listing, when it is so: true, and *e is 0 with
  // *found, or ENOENT. The entry found is not checked to be still there:
  // the walk checks the folder it ends in.
  bool find_listed_folder(const std::string& dir, const std::string& part, int* e,
                          std::string* found) const;

 private:
  // The hash and equality of names as DOS compares them (ASCII letters
  // upper-cased): a directory's entries equal to a name ignoring case share
  // its key, so a lookup costs the same however many entries it has.
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using Listing = std::unordered_multiset<std::string, FoldedHash, FoldedEqual>;
  // The spellings met of a directory's path, found without a copy.
  struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
  };
  // A directory's host path made whole, with "." and empty components dropped.
  static std::string key(const std::string& dir);
  // Whether `dir` is already its own key (whole, nothing to drop).
  static bool is_key(const std::string& dir);
  // The listing taken of host directory `dir`, under this spelling or
  // another one of the same directory (nullptr: none; *e: why the directory
  // could not be looked at; *id: the directory's when it was looked at;
  // *k: the spelling's key, worked out when the spelling was new).
  Listing* known(const std::string& dir, std::string* k, int* e, std::pair<uint64_t, uint64_t>* id);
  // Lists host directory `dir` into *l, in place of what it held.
  static int list_into(const std::string& dir, Listing* l);
  // The first entry of `l` equal to `part` ignoring case, in byte order.
  static bool first_match(const Listing& l, const std::string& part, std::string* found);
  // The listing of the directory holding `path`, if it was taken; the
  // entry's name in *name.
  Listing* listing_of(const std::string& path, std::string* name);
  // The listing of `dir` taken earlier when it holds no entry named `part`
  // exactly (nullptr: none such, or not found without a host operation).
  const Listing* listed_without_entry(const std::string& dir, const std::string& part) const;

  DirListings* before_;  // the one that was current when this one was made
  std::map<std::pair<uint64_t, uint64_t>, Listing> listings_;  // by the directory's (device, inode)
  // Each spelling met, to its listing.
  std::unordered_map<std::string, Listing*, PathHash, std::equal_to<>> by_path_;
};

// For opening: every component must exist. Returns kDosOk, or DOS error 2
// (file not found) or 3 (path not found, unmapped drive). Names are looked
// for in another case in `listings`, else in DirListings::current(), else
// in a listing taken for the lookup alone.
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
