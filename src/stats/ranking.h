// Top-COUNT ranking tables: highest download count first, equal counts in
// the order offered, a count of 0 never enters. Fixed size, no allocation.
#ifndef ZORVANE_STATS_RANKING_H_
#define ZORVANE_STATS_RANKING_H_

#include <cstdint>

#include "base/counters.h"
#include "base/ranking_table.h"

namespace zorvane {

// The tie rule: a count goes above an entry only when it is higher, so that
// among equal counts the file offered first stays first.
inline bool ranks_above(Int3 dls, Int3 than) { return compare_int3(dls, kGreater, than); }

// False when a table keeping `count` entries would not take a file of `dls`
// downloads: a count of 0, or a full table whose last entry it does not
// beat (the common case on a big board, one comparison instead of count).
// add_to_report makes this test first; the scan makes it before it decodes
// an entry's texts.
inline bool may_rank(const RankingTable& table, uint8_t count, Int3 dls) {
  if (int3_value(dls) == 0) return false;
  return !(table.num == count && table.num > 0 && !ranks_above(dls, table.names[table.num - 1].dls));
}

// Offers one file to a table that keeps `count` entries (the run's count).
// Its name and description are already cut to the entry's 12 and 40 bytes.
void add_to_report(RankingTable& table, uint8_t count, const RankedEntry& entry);

}  // namespace zorvane

#endif  // ZORVANE_STATS_RANKING_H_
