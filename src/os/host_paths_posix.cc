// POSIX paths: "/" alone separates, and a whole path starts with it; names
// that differ in case are different files.
#include "os/host_paths.h"

namespace zorvane {

bool is_host_separator(char c) { return c == '/'; }

bool is_absolute_host_path(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string host_path_key(const std::string& path) { return path; }

std::string host_join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (is_host_separator(dir.back())) return dir + name;
  return dir + "/" + name;
}

std::span<const char* const> home_variables() {
  static constexpr const char* kNames[] = {"HOME"};
  return kNames;
}

}  // namespace zorvane
