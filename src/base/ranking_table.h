// A ranking table: the top COUNT files of a set, highest download count
// first. The ranking fills it (stats/ranking.h), the report layout prints it.
#ifndef ZORVANE_BASE_REPORT_TABLE_H_
#define ZORVANE_BASE_REPORT_TABLE_H_

#include <array>
#include <cstdint>

#include "base/counters.h"
#include "base/records.h"

namespace zorvane {

inline constexpr uint8_t kEntryMax = 100;

struct RankedEntry {
  FixedText<12> name;
  FixedText<40> desc;
  Int3 dls;
  bool offline = false;
  DateRec date;
  uint16_t len = 0;
};

struct RankingTable {
  uint8_t num = 0;
  // Position I of the table (1 to 100) is NAMES[I - 1].
  std::array<RankedEntry, kEntryMax> names;
};

}  // namespace zorvane

#endif  // ZORVANE_BASE_REPORT_TABLE_H_
