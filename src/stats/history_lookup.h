// Looking a file up in an area's old history file: the counter of the first
// record of its name in file order, as a front-to-back read of the file
// finds it, at a cost linear in the sizes of the .DIR and the history file
// together. Of the two, the one that needs the smaller index is indexed:
// the history file's records (the usual case, and every history file of at
// most kHistoryIndexedAlways records), or the area's names, which the
// history file is then matched against in one read. Either index is built at
// the first lookup, where a front-to-back read would first take a record;
// the area's names are read from the .DIR before the scan.
#ifndef ZORVANE_STATS_HISTORY_LOOKUP_H_
#define ZORVANE_STATS_HISTORY_LOOKUP_H_

#include <cstdint>
#include <string>

#include "base/counters.h"
#include "base/dos_error.h"
#include "dos/dos_file.h"
#include "stats/dir_file.h"
#include "stats/history.h"
#include "stats/history_index.h"

namespace zorvane {

// The old history file of the area being scanned and how far the index
// covers it.
struct HistoryLookup {
  DosFile file;
  HistoryIndex* index = nullptr;  // the run's index storage, refilled for this file
  bool by_names = false;  // the area's names are indexed, not the history file's records
  uint64_t cap = kHistoryIndexedAlways;  // records of the history file indexed at most
  bool built = false;
  uint64_t indexed = 0;  // records [0, indexed) are in the index (or were matched against it)
  DosError stop;         // the error reading record `indexed` (100: an incomplete record)
  std::string stop_reason;  // the same in words, for diagnostics
  bool more = false;     // the index is full and records may follow
};

// Before the scan, with the directory file just past its header: picks
// the way of indexing from the two files' sizes as they were opened; to
// index the area's names, reads them from the rest of the directory file,
// which is then put back where it was. A history file of at most
// `indexed_always` records has its records indexed.
void prepare_lookups(HistoryLookup& h, DirReader& dir, uint64_t indexed_always);

// The slow path of look_up: the index is built first, or missed.
bool look_up_further(HistoryLookup& h, SaveWords rec, Int3* dls);

// The counter of the first record with the name of `rec` (the successor's
// record of the entry being scanned). A failure reading the file is fatal.
inline bool look_up(HistoryLookup& h, SaveWords rec, Int3* dls) {
  if (h.built && h.index->find_words(rec, dls)) return true;
  return look_up_further(h, rec, dls);
}

}  // namespace zorvane

#endif  // ZORVANE_STATS_HISTORY_LOOKUP_H_
