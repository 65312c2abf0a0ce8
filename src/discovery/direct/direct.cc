#include "discovery/direct/direct.h"

#include <new>
#include <vector>

#include "base/dos_error.h"
#include "base/run_end.h"
#include "dos/dir_search.h"

namespace zorvane {
namespace {

// Byte order of unsigned codes; a name that is a prefix of another is the smaller.
bool name_less(const std::string& a, const std::string& b) { return a.compare(b) < 0; }

}  // namespace

SearchNodePtr get_dir(const std::string& mask, uint16_t attr, uint8_t sort_order) {
  SearchNodePtr root = nullptr;
  try {
    std::vector<SearchEntry> found;
    dir_search(mask, attr, &found);
    SearchNodePtr tail = nullptr;
    for (const SearchEntry& e : found) {
      if ((e.attr & attr) != attr) continue;
      SearchNodePtr node = new SearchNode;
      node->name = e.name;
      node->attr = e.attr;
      if (e.attr & kAttrDirectory) node->name += '\\';
      node->next = nullptr;
      if (tail == nullptr) {
        root = node;
      } else {
        tail->next = node;
      }
      tail = node;
    }
  } catch (const std::bad_alloc&) {
    lose_dir(root);
    fatal(kDosOutOfMemory, Site::kListingAlloc);
  }
  sort_dir(root, sort_order);
  return root;
}

void sort_dir(SearchNodePtr& root, uint8_t sort_order) {
  constexpr uint8_t both = kAscending | kDescending;
  if (sort_order == 0 || (sort_order & both) == both || (sort_order & both) == 0) return;
  const bool ascending = (sort_order & kAscending) != 0;
  const bool descending = (sort_order & kDescending) != 0;
  bool done;
  do {
    done = true;
    SearchNodePtr temp = root;
    SearchNodePtr last = nullptr;
    while (temp != nullptr) {
      SearchNodePtr next_temp = temp->next;
      if (next_temp != nullptr) {
        const bool smaller = name_less(next_temp->name, temp->name);
        const bool greater = name_less(temp->name, next_temp->name);
        if ((smaller && ascending) || (greater && descending)) {
          done = false;
          swap_it(root, last, temp, next_temp);
        }
      }
      last = temp;
      temp = temp->next;
    }
  } while (!done);
}

void swap_it(SearchNodePtr& root, SearchNodePtr last, SearchNodePtr& temp, SearchNodePtr& next_temp) {
  if (last == nullptr) {
    root = next_temp;
  } else {
    last->next = next_temp;
  }
  temp->next = next_temp->next;
  next_temp->next = temp;
  temp = next_temp;
}

void lose_dir(SearchNodePtr& root) {
  while (root != nullptr) {
    SearchNodePtr next = root->next;
    delete root;
    root = next;
  }
}

}  // namespace zorvane
