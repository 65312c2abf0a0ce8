// What the options chose about the scan, handed to it as a value.
#ifndef ZORVANE_STATS_SCAN_SETTINGS_H_
#define ZORVANE_STATS_SCAN_SETTINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "stats/history_index.h"

namespace zorvane {

struct ScanSettings {
  uint8_t count = 10;         // entries a ranking table keeps (-nnn, 1 to 100)
  bool area_tables = false;   // -d, -e=, -l=: every area also gets a table (and a report) of its own
  bool all_time = true;       // false (-s): history mode, counts since the previous history-mode run
  bool global_table = true;   // false (-n): the global table is neither fed nor reported
  // The areas the run is restricted to (-l=), upper case, at most 8
  // characters each; empty: every area is scanned.
  std::vector<std::string> names;
  // --exclude=: file name patterns (DOS wildcards) and areas (as -l= names)
  // whose entries are still recorded in the history files but neither
  // ranked nor counted in any total.
  std::vector<std::string> exclude_files;
  std::vector<std::string> exclude_areas;
  // --min-downloads=: entries with fewer downloads in the period are not ranked.
  uint32_t min_downloads = 0;
  // How long a history run waits for another run's lock on an area (ZORVANE_LOCK_WAIT).
  unsigned lock_wait = 60;
  // History files of at most this many records have their records indexed
  // whatever the size of the .DIR (tests lower it to reach the other way of
  // indexing with small files).
  uint64_t history_indexed_always = kHistoryIndexedAlways;
  std::string prog_name;  // for the diagnostics
};

}  // namespace zorvane

#endif  // ZORVANE_STATS_SCAN_SETTINGS_H_
