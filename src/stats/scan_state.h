// The area scan's part of the run state: which areas are scanned, how their
// counts are taken, and the global ranking table they feed. It extends the
// report layer's part, since a scan writes its area's report. The run
// sequence owns the one instance (it is part of RUN).
#ifndef ZORVANE_STATS_SCAN_STATE_H_
#define ZORVANE_STATS_SCAN_STATE_H_

#include <array>
#include <cstdint>
#include <string>
#include <set>
#include <unordered_set>
#include <utility>

#include "base/report_table.h"
#include "report/report_state.h"
#include "stats/history_index.h"

namespace zorvane {

inline constexpr uint8_t K_NAME_MAX = 100;  // capacity of NAME_LIST

struct ScanState : ReportState {
  bool GLOBAL = true;      // false (-d, -e=, -l=): every area also gets a table and a report of its own
  bool ALL_TIME = true;    // false (-s): history mode, counts since the previous history-mode run
  bool GEN_GLOBAL = true;  // false (-n): the global table is neither fed nor reported
  uint8_t NAME_COUNT = 0;  // names in use in NAME_LIST; 0: every area is scanned
  // The areas the run is restricted to (-l=), upper case, at most 8
  // characters; name I (1 to 100) is NAME_LIST[I - 1].
  std::array<std::string, K_NAME_MAX> NAME_LIST;
  // The key (directory + name) of every area scanned so far, so that an
  // area listed twice is scanned once; no capacity limit.
  std::unordered_set<std::string> DIR_KEYS;
  // The host file (device, inode) of every .DIR scanned so far, so that one
  // area reached by two spellings of its path is scanned once.
  std::set<std::pair<uint64_t, uint64_t>> DIR_FILES;
  REPORT_TYPE GLOBAL_REPORT;  // the global ranking table
  // Whether NAME_LIST[I] named an area of a definition file, so that a name
  // that matched none can be reported at the end of the run.
  std::array<bool, K_NAME_MAX> NAME_USED{};
  std::string AREA_NAME;  // the area being scanned, for diagnostics ("" between areas)
  // How long a history run waits for another run's lock on an area (ZORVANE_LOCK_WAIT).
  unsigned LOCK_WAIT = 60;
  // Storage of the history-file index, refilled area by area, so that it is
  // allocated once per run and not per area or entry.
  HistoryIndex HISTORY_INDEX;
  // History files of at most this many records have their records indexed
  // whatever the size of the .DIR (tests lower it to reach the other way of
  // indexing with small files).
  uint64_t HISTORY_INDEXED_ALWAYS = kHistoryIndexedAlways;
};

}  // namespace zorvane

#endif  // ZORVANE_STATS_SCAN_STATE_H_
