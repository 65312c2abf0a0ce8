// A ranking table: the top COUNT files of a set, highest download count
// first. The ranking fills it (stats/ranking.h), the report layout prints it.
#ifndef ZORVANE_BASE_REPORT_TABLE_H_
#define ZORVANE_BASE_REPORT_TABLE_H_

#include <array>
#include <cstdint>

#include "base/counters.h"
#include "base/records.h"

namespace zorvane {

inline constexpr uint8_t K_ENTRY_MAX = 100;

struct REPORT_ENTRY {
  FixedText<12> NAME;
  FixedText<40> DESC;
  INT3 DLS;
  bool OFFLINE = false;
  DATEREC DATE;
  uint16_t LEN = 0;
};

struct REPORT_TYPE {
  uint8_t NUM = 0;
  // Position I of the table (1 to 100) is NAMES[I - 1].
  std::array<REPORT_ENTRY, K_ENTRY_MAX> NAMES;
};

}  // namespace zorvane

#endif  // ZORVANE_BASE_REPORT_TABLE_H_
