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

DIR_RECORD_PTR GET_DIR(const std::string& MASK, uint16_t ATTR, uint8_t SORT_ORDER) {
  DIR_RECORD_PTR ROOT = nullptr;
  try {
    std::vector<SearchEntry> found;
    dir_search(MASK, ATTR, &found);
    DIR_RECORD_PTR TAIL = nullptr;
    for (const SearchEntry& E : found) {
      if ((E.attr & ATTR) != ATTR) continue;
      DIR_RECORD_PTR NODE = new DIR_RECORD;
      NODE->NAME = E.name;
      NODE->ATTR = E.attr;
      if (E.attr & kAttrDirectory) NODE->NAME += '\\';
      NODE->NEXT = nullptr;
      if (TAIL == nullptr) {
        ROOT = NODE;
      } else {
        TAIL->NEXT = NODE;
      }
      TAIL = NODE;
    }
  } catch (const std::bad_alloc&) {
    LOSE_DIR(ROOT);
    fatal(kDosOutOfMemory, Site::kListingAlloc);
  }
  SORT_DIR(ROOT, SORT_ORDER);
  return ROOT;
}

void SORT_DIR(DIR_RECORD_PTR& ROOT, uint8_t SORT_ORDER) {
  constexpr uint8_t BOTH = K_ASCENDING | K_DECENDING;
  if (SORT_ORDER == 0 || (SORT_ORDER & BOTH) == BOTH || (SORT_ORDER & BOTH) == 0) return;
  const bool ASCENDING = (SORT_ORDER & K_ASCENDING) != 0;
  const bool DESCENDING = (SORT_ORDER & K_DECENDING) != 0;
  bool DONE;
  do {
    DONE = true;
    DIR_RECORD_PTR TEMP = ROOT;
    DIR_RECORD_PTR LAST = nullptr;
    while (TEMP != nullptr) {
      DIR_RECORD_PTR NEXT_TEMP = TEMP->NEXT;
      if (NEXT_TEMP != nullptr) {
        const bool SMALLER = name_less(NEXT_TEMP->NAME, TEMP->NAME);
        const bool GREATER = name_less(TEMP->NAME, NEXT_TEMP->NAME);
        if ((SMALLER && ASCENDING) || (GREATER && DESCENDING)) {
          DONE = false;
          SWAP_IT(ROOT, LAST, TEMP, NEXT_TEMP);
        }
      }
      LAST = TEMP;
      TEMP = TEMP->NEXT;
    }
  } while (!DONE);
}

void SWAP_IT(DIR_RECORD_PTR& ROOT, DIR_RECORD_PTR LAST, DIR_RECORD_PTR& TEMP, DIR_RECORD_PTR& NEXT_TEMP) {
  if (LAST == nullptr) {
    ROOT = NEXT_TEMP;
  } else {
    LAST->NEXT = NEXT_TEMP;
  }
  TEMP->NEXT = NEXT_TEMP->NEXT;
  NEXT_TEMP->NEXT = TEMP;
  TEMP = NEXT_TEMP;
}

void LOSE_DIR(DIR_RECORD_PTR& ROOT) {
  while (ROOT != nullptr) {
    DIR_RECORD_PTR NEXT = ROOT->NEXT;
    delete ROOT;
    ROOT = NEXT;
  }
}

}  // namespace zorvane
