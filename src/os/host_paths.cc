// The path rules every system shares, written with its separators.
#include "os/host_paths.h"

namespace zorvane {

std::string host_folder_of(const std::string& path) {
  size_t cut = path.size();
  while (cut > 0 && !is_host_separator(path[cut - 1])) --cut;
  return path.substr(0, cut);
}

}  // namespace zorvane
