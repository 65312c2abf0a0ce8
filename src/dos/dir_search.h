// The directory search (find first / find next) with a mask and a search
// attribute. The mask's directory part is resolved like any DOS name; its
// last part is matched against each host entry's name ignoring ASCII case,
// "*" any run of characters, "?" exactly one, and a mask ending in ".*" also
// matches a name with no dot. Reported names are the host names upper-cased,
// in ascending byte order. Attribute bits: 16 directory, 1 when the owner
// cannot write, 32 on every regular file, 2 for a name beginning with "."
// (other than "." and ".."). An entry is reported only when each of its
// hidden, system and directory bits is also in the search attribute.
#ifndef ZORVANE_DOS_DIR_SEARCH_H_
#define ZORVANE_DOS_DIR_SEARCH_H_

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {

inline constexpr uint16_t kAttrReadOnly = 1;
inline constexpr uint16_t kAttrHidden = 2;
inline constexpr uint16_t kAttrSystem = 4;
inline constexpr uint16_t kAttrVolume = 8;
inline constexpr uint16_t kAttrDirectory = 16;
inline constexpr uint16_t kAttrArchive = 32;

struct SearchEntry {
  std::string name;
  uint16_t attr = 0;
};

// Fills *found with the reported entries; a missing directory, an unmapped
// drive or any other failure reports nothing more. Never fails.
void dir_search(const std::string& mask, uint16_t search_attr, std::vector<SearchEntry>* found);

// Whether `name` matches the mask's last part, by the rules above.
bool mask_matches(const std::string& pattern, const std::string& name);

}  // namespace zorvane

#endif  // ZORVANE_DOS_DIR_SEARCH_H_
