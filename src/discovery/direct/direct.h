// A directory search as the area discovery takes it: the entries that match
// a DOS mask and carry every bit of an attribute, in the search's own order.
#ifndef ZORVANE_DISCOVERY_DIRECT_DIRECT_H_
#define ZORVANE_DISCOVERY_DIRECT_DIRECT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {

struct ListedEntry {
  std::string name;  // "\" appended for a directory
  uint16_t attr = 0;
};

std::vector<ListedEntry> get_dir(const std::string& mask, uint16_t attr);

}  // namespace zorvane

#endif  // ZORVANE_DISCOVERY_DIRECT_DIRECT_H_
