// DOS file names to host paths. "\" and "/" both separate components; "L:"
// names drive L, whose root is the host directory in ZORVANE_DRIVE_L; a
// leading separator starts at "/"; anything else is relative to the current
// directory. Each component is looked up in its host directory: an entry of
// exactly that name wins, else the first (in byte order) that is equal
// ignoring ASCII letter case. A final "." is dropped ("AREAS." is "AREAS").
// Names are never shortened.
#ifndef ZORVANE_PLATFORM_PATH_RESOLVER_H_
#define ZORVANE_PLATFORM_PATH_RESOLVER_H_

#include <string>

#include "base/dos_error.h"

namespace zorvane {

// For opening: every component must exist. Returns kDosOk, or DOS error 2 (file
// not found) or 3 (path not found, unmapped drive).
DosError resolve_existing(const std::string& dos_name, std::string* host_path);

// For creating or renaming onto: the directories must exist; the final
// component reuses an existing entry equal to it ignoring case, else keeps
// the name exactly as given. *exists tells whether such an entry was found.
DosError resolve_for_create(const std::string& dos_name, std::string* host_path, bool* exists);

// A directory (for directory searches); the empty name is the current directory.
DosError resolve_directory(const std::string& dos_dir, std::string* host_path);

// The host path of `name` in host directory `dir` ("" is the current one).
std::string host_join(const std::string& dir, const std::string& name);


}  // namespace zorvane

#endif  // ZORVANE_PLATFORM_PATH_RESOLVER_H_
