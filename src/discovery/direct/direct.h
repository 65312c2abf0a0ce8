// A directory search collected into a singly linked list, sorted by name on
// request, and freed again.
#ifndef ZORVANE_DISCOVERY_DIRECT_DIRECT_H_
#define ZORVANE_DISCOVERY_DIRECT_DIRECT_H_

#include <cstdint>
#include <string>

namespace zorvane {

inline constexpr uint8_t kUnsorted = 0;
inline constexpr uint8_t kAscending = 1;
inline constexpr uint8_t kDescending = 2;

struct SearchNode;
using SearchNodePtr = SearchNode*;

struct SearchNode {
  std::string name;  // "\" appended for a directory
  uint16_t attr = 0;
  SearchNodePtr next = nullptr;
};

SearchNodePtr get_dir(const std::string& mask, uint16_t attr, uint8_t sort_order);
void sort_dir(SearchNodePtr& root, uint8_t sort_order);
void swap_it(SearchNodePtr& root, SearchNodePtr last, SearchNodePtr& temp, SearchNodePtr& next_temp);
void lose_dir(SearchNodePtr& root);

}  // namespace zorvane

#endif  // ZORVANE_DISCOVERY_DIRECT_DIRECT_H_
