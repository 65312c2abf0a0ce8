// What the scan hands to the sinks: one area's (or the whole board's)
// ranking with what the reports say about it. A result lives only until the
// sinks have printed it, so the run holds one area's table at a time.
#ifndef ZORVANE_BASE_AREA_RESULT_H_
#define ZORVANE_BASE_AREA_RESULT_H_

#include <cstdint>
#include <string>

#include "base/ranking_table.h"

namespace zorvane {

// The name the global report is given; an area may be called so too.
inline constexpr const char* kGlobalName = "Global";

// One area as a definition line names it.
struct AreaDef {
  std::string dir;  // the area's folder, a DOS path as written
  std::string name;
  std::string description;
};

struct Totals {
  uint64_t files = 0;      // active entries read
  uint64_t downloads = 0;  // downloads counted in the period
  uint64_t bytes = 0;      // the sum of those entries' sizes
  void add(const Totals& o) {
    files += o.files;
    downloads += o.downloads;
    bytes += o.bytes;
  }
};

// A date as the host's calendar gives it (four-digit year).
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

struct AreaResult {
  std::string name;         // the area's name, or kGlobalName
  std::string description;  // "" for the global report
  std::string dir_dos_path;   // the .DIR as DOS names it ("" for the global report)
  std::string dir_host_path;  // and where it is on the host
  // History mode: the previous run's date (its history file's), MM-DD-YY,
  // and as a date; "" and has_since false when the period has no start.
  std::string last_date;
  bool has_since = false;
  CalendarDate since;
  RankingTable table;
  Totals totals;
  // Scanned (its history kept up to date), but left out of every report and
  // total by --exclude=AREA:.
  bool excluded = false;
};

}  // namespace zorvane

#endif  // ZORVANE_BASE_AREA_RESULT_H_
