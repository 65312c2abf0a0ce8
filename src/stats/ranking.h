// Top-COUNT ranking tables: highest download count first, equal counts in
// the order offered, a count of 0 never enters. Fixed size, no allocation.
#ifndef ZORVANE_STATS_RANKING_H_
#define ZORVANE_STATS_RANKING_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "base/counters.h"
#include "base/records.h"
#include "base/report_table.h"

namespace zorvane {

// False when a table keeping COUNT entries would not take a file of DLS
// downloads: a count of 0, or a full table whose last entry it does not
// beat (the common case on a big board, one comparison instead of COUNT).
// ADD_TO_REPORT makes this test first; the scan makes it before it decodes
// an entry's texts.
inline bool may_rank(const REPORT_TYPE& REPORT, uint8_t COUNT, INT3 DLS) {
  if (INT3_TO_LONGINT(DLS) == 0) return false;
  return !(REPORT.NUM == COUNT && REPORT.NUM > 0 &&
           !COMPARE_INT3(DLS, K_GREATER, REPORT.NAMES[REPORT.NUM - 1].DLS));
}

// Offers one file to a table that keeps COUNT entries (the run's COUNT).
void ADD_TO_REPORT(REPORT_TYPE& REPORT, uint8_t COUNT, std::string_view NAME, std::string_view DESC, INT3 DLS,
                   bool OFFLINE, DATEREC DATE, uint16_t LEN);
// Puts the file at position AT (1-based).
void INSERT_REPORT(REPORT_TYPE& REPORT, uint8_t COUNT, std::string_view NAME, std::string_view DESC, INT3 DLS,
                   bool OFFLINE, DATEREC DATE, uint16_t LEN, uint8_t AT);
// Opens position AT by moving entries AT..NUM one place on; none moves past slot 100.
void SHUFFLE(REPORT_TYPE& REPORT, uint8_t AT);

}  // namespace zorvane

#endif  // ZORVANE_STATS_RANKING_H_
