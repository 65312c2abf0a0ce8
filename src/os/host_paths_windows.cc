// Windows paths: "\" and "/" both separate; a whole path starts at a drive's
// root ("C:\"), a server share or the current drive's root; the file
// systems ignore the case of names.
#include "os/host_paths.h"

#include "base/text_helpers.h"

namespace zorvane {

bool is_host_separator(char c) { return c == '/' || c == '\\'; }

bool is_absolute_host_path(const std::string& path) {
  // "C:x" is relative to drive C:'s current directory, so only "C:\..." counts.
  if (!path.empty() && is_host_separator(path[0])) return true;
  return path.size() >= 3 && path[1] == ':' && is_host_separator(path[2]);
}

std::string host_path_key(const std::string& path) {
  std::string key = path;
  for (char& c : key) c = ascii_upper(c);
  return key;
}

std::string host_join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (is_host_separator(dir.back())) return dir + name;
  // Either separator will do: a folder written with backslashes alone
  // (C:\BBS) is continued with one, any other with "/" as on POSIX.
  if (dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos) return dir + "\\" + name;
  return dir + "/" + name;
}

std::span<const char* const> home_variables() {
  // HOME when set, else the user's profile folder.
  static constexpr const char* kNames[] = {"HOME", "USERPROFILE"};
  return kNames;
}

}  // namespace zorvane
