// A ranking table: the top COUNT files of a set, highest download count
// first. The ranking fills it (stats/ranking.h), the sinks print it.
#ifndef ZORVANE_BASE_RANKING_TABLE_H_
#define ZORVANE_BASE_RANKING_TABLE_H_

#include <array>
#include <cstdint>

#include "base/counters.h"
#include "base/records.h"

namespace zorvane {

inline constexpr uint8_t kEntryMax = 100;

// The .DIR record's length unit: a file's size is len units of 128 bytes.
inline constexpr uint32_t kLengthUnit = 128;

struct RankedEntry {
  FixedText<12> name;
  FixedText<40> desc;
  Int3 dls;
  bool offline = false;
  DateRec date;
  uint16_t len = 0;      // in units of kLengthUnit bytes, as the .DIR holds it
  FixedText<8> area;     // the area the file is in
  uint32_t size_bytes() const { return uint32_t{len} * kLengthUnit; }
};

struct RankingTable {
  uint8_t num = 0;
  // Position i of the table (1 to 100) is names[i - 1].
  std::array<RankedEntry, kEntryMax> names;
};

}  // namespace zorvane

#endif  // ZORVANE_BASE_RANKING_TABLE_H_
