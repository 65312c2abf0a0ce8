// The board's system directories, searched in order for definition files.
#ifndef ZORVANE_DISCOVERY_SYSTEM_PATHS_H_
#define ZORVANE_DISCOVERY_SYSTEM_PATHS_H_

#include <array>
#include <cstdint>
#include <string>

namespace zorvane {

inline constexpr uint8_t kPathMax = 26;

struct PathList {
  uint8_t num = 0;
  // Path I (1 to 26) is NAMES[I - 1].
  std::array<std::string, kPathMax> names;
};

// Adds NAME upper-cased and ending in "\" (unless empty), once, while there is room.
void add_path(PathList& paths, const std::string& name);

}  // namespace zorvane

#endif  // ZORVANE_DISCOVERY_SYSTEM_PATHS_H_
