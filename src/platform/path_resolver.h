// DOS file names to host paths. "\" and "/" both separate components; "L:"
// names drive L, whose root is the host directory in ZORVANE_DRIVE_L, else
// the one the run's drive table gives (the folders a DOSBox configuration
// mounts); a leading separator starts at "/"; anything else is relative to the current
// directory. Each component is looked up in its host directory: an entry of
// exactly that name wins, else the first (in byte order) that is equal
// ignoring ASCII letter case. A final "." is dropped ("AREAS." is "AREAS").
// Names are never shortened.
#ifndef ZORVANE_PLATFORM_PATH_RESOLVER_H_
#define ZORVANE_PLATFORM_PATH_RESOLVER_H_

#include <array>
#include <string>

#include "base/dos_error.h"

namespace zorvane {

// The host folder of each DOS drive that has one without a ZORVANE_DRIVE_
// variable: the folders a DOSBox configuration mounts (platform/dosbox_conf.h).
struct DriveTable {
  std::array<std::string, 26> ROOT;  // drive A: to Z:, "" when it has none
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

// For opening: every component must exist. Returns kDosOk, or DOS error 2
// (file not found) or 3 (path not found, unmapped drive).
DosError resolve_existing(const std::string& dos_name, std::string* host_path, ResolveFailure* why = nullptr);
// The same for a file of the run's own that must still be a plain file:
// a symbolic link in its place (planted by another process) is refused (5).
DosError resolve_own_file(const std::string& dos_name, std::string* host_path, ResolveFailure* why = nullptr);
// For creating or renaming onto: the directories must exist; the final
// component reuses an existing entry equal to it ignoring case, else keeps
// the name exactly as given. *exists tells whether such an entry was found.
DosError resolve_for_create(const std::string& dos_name, std::string* host_path, bool* exists,
                            ResolveFailure* why = nullptr);
// A directory (for directory searches); the empty name is the current directory.
DosError resolve_directory(const std::string& dos_dir, std::string* host_path, ResolveFailure* why = nullptr);

// False, with the reason in *why, when a DOS name starts with a drive that
// has no host directory. No host operation.
bool drive_is_mapped(const std::string& dos_name, std::string* why);

// A host path as a diagnostic shows it: a relative one made whole.
std::string shown_host_path(const std::string& path);

// Host path rules: POSIX paths start at "/" and separate by "/"; Windows
// ones also by "\", and start at a drive ("C:\BBS"), a server share
// ("\\server\share") or the current drive's root.
bool is_host_separator(char c);
bool is_absolute_host_path(const std::string& path);
// The folder part of a host path with its closing separator ("" for none).
std::string host_folder_of(const std::string& path);

// The host path of `name` in host directory `dir` ("" is the current one).
std::string host_join(const std::string& dir, const std::string& name);

}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_PATH_RESOLVER_H_
