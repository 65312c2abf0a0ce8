// A directory search collected into a singly linked list, sorted by name on
// request, and freed again.
#ifndef ZORVANE_DISCOVERY_DIRECT_DIRECT_H_
#define ZORVANE_DISCOVERY_DIRECT_DIRECT_H_

#include <cstdint>
#include <string>

namespace zorvane {

inline constexpr uint8_t K_UNSORTED = 0;
inline constexpr uint8_t K_ASCENDING = 1;
inline constexpr uint8_t K_DECENDING = 2;

struct DIR_RECORD;
using DIR_RECORD_PTR = DIR_RECORD*;

struct DIR_RECORD {
  std::string NAME;  // "\" appended for a directory
  uint16_t ATTR = 0;
  DIR_RECORD_PTR NEXT = nullptr;
};

DIR_RECORD_PTR GET_DIR(const std::string& MASK, uint16_t ATTR, uint8_t SORT_ORDER);
void SORT_DIR(DIR_RECORD_PTR& ROOT, uint8_t SORT_ORDER);
void SWAP_IT(DIR_RECORD_PTR& ROOT, DIR_RECORD_PTR LAST, DIR_RECORD_PTR& TEMP, DIR_RECORD_PTR& NEXT_TEMP);
void LOSE_DIR(DIR_RECORD_PTR& ROOT);

}  // namespace zorvane

#endif  // ZORVANE_DISCOVERY_DIRECT_DIRECT_H_
