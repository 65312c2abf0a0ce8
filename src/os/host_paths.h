// The host's path rules, one set per operating system, chosen at build
// time (host_paths_posix.cc, host_paths_windows.cc): POSIX paths start at
// "/" and separate by "/"; Windows ones also by "\", and start at a drive
// ("C:\BBS"), a server share ("\\server\share") or the current drive's root.
// Pure text: no host operation.
#ifndef ZORVANE_OS_HOST_PATHS_H_
#define ZORVANE_OS_HOST_PATHS_H_

#include <span>
#include <string>

namespace zorvane {

bool is_host_separator(char c);
bool is_absolute_host_path(const std::string& path);
// The folder part of a host path with its closing separator ("" for none).
std::string host_folder_of(const std::string& path);
// A host path in the form in which the host's file system tells paths
// apart: the path itself, but on Windows, whose file systems ignore case,
// with its ASCII letters upper-cased.
std::string host_path_key(const std::string& path);
// The host path of `name` in host directory `dir` ("" is the current one).
std::string host_join(const std::string& dir, const std::string& name);

// The system cuts a path at its first NUL byte, so such a name would reach
// another file (a board file in front of the NUL): it names nothing.
inline bool names_nothing(const std::string& path) { return path.find('\0') != std::string::npos; }

// The environment variables that name the user's home folder, in the order
// they are asked ("HOME"; on Windows then "USERPROFILE").
std::span<const char* const> home_variables();

}  // namespace zorvane

#endif  // ZORVANE_OS_HOST_PATHS_H_
