// Looking a file up in an area's old history file: the counter of the first
// record of its name in file order, as a front-to-back read of the file
// finds it. The file is indexed at the first lookup (where such a read would
// first take a record); records beyond the index's cap are read in order.
#ifndef ZORVANE_STATS_HISTORY_LOOKUP_H_
#define ZORVANE_STATS_HISTORY_LOOKUP_H_

#include <cstdint>
#include <string>

#include "base/counters.h"
#include "base/dos_error.h"
#include "platform/dos_file.h"
#include "stats/history.h"
#include "stats/history_index.h"

namespace zorvane {

// The old history file of the area being scanned and how far the index
// covers it.
struct HistoryLookup {
  DosFile file;
  HistoryIndex* index = nullptr;  // the run's index storage, refilled for this file
  bool built = false;
  uint64_t indexed = 0;  // records [0, indexed) are in the index
  DosError stop;         // the error reading record `indexed` (100: an incomplete record)
  std::string stop_reason;  // the same in words, for diagnostics
  bool more = false;     // the index is full and records may follow
};

// The slow path of look_up: the index is built first, or missed.
bool look_up_further(HistoryLookup& h, SaveWords rec, INT3* dls);

// The counter of the first record with the name of `rec` (the successor's
// record of the entry being scanned). A failure reading the file is fatal.
inline bool look_up(HistoryLookup& h, SaveWords rec, INT3* dls) {
  if (h.built && h.index->find_words(rec, dls)) return true;
  return look_up_further(h, rec, dls);
}

}  // namespace zorvane

#endif  // ZORVANE_STATS_HISTORY_LOOKUP_H_
