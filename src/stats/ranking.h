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
// add_to_report makes this test first; the scan makes it before it decodes
// an entry's texts.
inline bool may_rank(const RankingTable& report, uint8_t count, Int3 dls) {
  if (int3_value(dls) == 0) return false;
  return !(report.num == count && report.num > 0 &&
           !compare_int3(dls, kGreater, report.names[report.num - 1].dls));
}

// Offers one file to a table that keeps COUNT entries (the run's COUNT).
void add_to_report(RankingTable& report, uint8_t count, std::string_view name, std::string_view desc, Int3 dls,
                   bool offline, DateRec date, uint16_t len);
// Puts the file at position AT (1-based).
void insert_report(RankingTable& report, uint8_t count, std::string_view name, std::string_view desc, Int3 dls,
                   bool offline, DateRec date, uint16_t len, uint8_t at);
// Opens position AT by moving entries AT..NUM one place on; none moves past slot 100.
void shuffle(RankingTable& report, uint8_t at);

}  // namespace zorvane

#endif  // ZORVANE_STATS_RANKING_H_
