/*
 * Copies the search's entries that pass a stricter attribute test.
 */
#include "discovery/direct/direct.h"

#include "dos/dir_search.h"

namespace zorvane {

std::vector<ListedEntry> get_dir(const std::string& mask, uint16_t attr) {
  std::vector<SearchEntry> found;
  dir_search(mask, attr, &found);
  std::vector<ListedEntry> out;
  for (const SearchEntry& e : found) {
    // Attribute 0 lets every found entry through; 48 needs both bits, so an entry with only 16 is
    // dropped.
    if ((e.attr & attr) != attr) continue;
    out.push_back(ListedEntry{e.attr & kAttrDirectory ? e.name + '\\' : e.name, e.attr});
  }
  return out;
}

}  // namespace zorvane
