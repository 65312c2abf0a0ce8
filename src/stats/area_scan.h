// The scan of the board's file areas, one at a time: each area's directory
// file ranked into the global table and the area's own, all-time or since
// the previous history-mode run, and its history file rewritten. Each scan
// returns the area's result; the run hands it to the sinks.
#ifndef ZORVANE_STATS_AREA_SCAN_H_
#define ZORVANE_STATS_AREA_SCAN_H_

#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/area_result.h"
#include "base/board_files.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "stats/history_index.h"
#include "stats/scan_settings.h"

namespace zorvane {

class BoardScan {
 public:
  // `board_files` gets every board file the scan reads or puts in place;
  // `listings` is the run's, for the successors' names; `publisher` is
  // handed each successor, to replace its history file at the run's end.
  BoardScan(ScanSettings settings, BoardFiles& board_files, DirListings& listings, Publisher& publisher);

  // Scans one area; false when it is not one the run scans (-l=, already
  // scanned) or was skipped with a warning. *result is refilled (its table
  // too, when area tables are on) and stays valid until the next call.
  bool scan(const AreaDef& area, AreaResult* result);

  // The global table and the board's totals, as a result named kGlobalName.
  const AreaResult& global_result();

  const ScanSettings& settings() const { return settings_; }
  // Whether names()[i] named an area of a definition file.
  const std::vector<bool>& names_used() const { return names_used_; }
  // The key (directory + name) of every area scanned so far.
  const std::unordered_set<std::string>& area_keys() const { return area_keys_; }

 private:
  bool select(const std::string& dir, const std::string& name);

  ScanSettings settings_;
  BoardFiles& board_files_;
  DirListings& listings_;
  Publisher& publisher_;
  std::vector<bool> names_used_;
  std::unordered_set<std::string> area_keys_;
  // The host file (device, inode) of every .DIR scanned so far, so that one
  // area reached by two spellings of its path is scanned once.
  std::set<FileIdentity> dir_files_;
  // Storage of the history-file index, refilled area by area, so that it is
  // allocated once per run and not per area or entry.
  HistoryIndex history_index_;
  AreaResult global_;
};

}  // namespace zorvane

#endif  // ZORVANE_STATS_AREA_SCAN_H_
