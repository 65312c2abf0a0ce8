// The board's system directories, searched in order for definition files.
#ifndef ZORVANE_DISCOVERY_SYSTEM_PATHS_H_
#define ZORVANE_DISCOVERY_SYSTEM_PATHS_H_

#include <array>
#include <cstdint>
#include <string>

namespace zorvane {

inline constexpr uint8_t K_PATH_MAX = 26;

struct PATH_LIST_TYPE {
  uint8_t NUM = 0;
  // Path I (1 to 26) is NAMES[I - 1].
  std::array<std::string, K_PATH_MAX> NAMES;
};

// Adds NAME upper-cased and ending in "\" (unless empty), once, while there is room.
void ADD_PATH(PATH_LIST_TYPE& PATHS, const std::string& NAME);

}  // namespace zorvane

#endif  // ZORVANE_DISCOVERY_SYSTEM_PATHS_H_
