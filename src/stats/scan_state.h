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

inline constexpr uint8_t kNameMax = 100;  // capacity of name_list

struct ScanState : ReportState {
  bool global_only = true;      // false (-d, -e=, -l=): every area also gets a table and a report of its own
  bool all_time = true;    // false (-s): history mode, counts since the previous history-mode run
  bool gen_global = true;  // false (-n): the global table is neither fed nor reported
  uint8_t name_count = 0;  // names in use in name_list; 0: every area is scanned
  // The areas the run is restricted to (-l=), upper case, at most 8
  // characters; name I (1 to 100) is name_list[I - 1].
  std::array<std::string, kNameMax> name_list;
  // The key (directory + name) of every area scanned so far, so that an
  // area listed twice is scanned once; no capacity limit.
  std::unordered_set<std::string> dir_keys;
  // The host file (device, inode) of every .DIR scanned so far, so that one
  // area reached by two spellings of its path is scanned once.
  std::set<std::pair<uint64_t, uint64_t>> dir_files;
  RankingTable global_report;  // the global ranking table
  // Whether name_list[I] named an area of a definition file, so that a name
  // that matched none can be reported at the end of the run.
  std::array<bool, kNameMax> name_used{};
  std::string area_name;  // the area being scanned, for diagnostics ("" between areas)
  // How long a history run waits for another run's lock on an area (ZORVANE_LOCK_WAIT).
  unsigned lock_wait = 60;
  // Storage of the history-file index, refilled area by area, so that it is
  // allocated once per run and not per area or entry.
  HistoryIndex history_index;
  // History files of at most this many records have their records indexed
  // whatever the size of the .DIR (tests lower it to reach the other way of
  // indexing with small files).
  uint64_t history_indexed_always = kHistoryIndexedAlways;
};

}  // namespace zorvane

#endif  // ZORVANE_STATS_SCAN_STATE_H_
