#include "stats/ranking.h"

#include <algorithm>

namespace zorvane {
namespace {

// Puts the file at position `at` (1-based), moving entries at..num one place
// on; none moves past slot 100.
void insert_at(RankingTable& table, uint8_t count, const RankedEntry& entry, uint8_t at) {
  if (at > count || at < 1 || at > kEntryMax) return;
  if (at <= table.num) {
    size_t last = std::min<size_t>(table.num, kEntryMax - 1);
    if (last >= at) {
      std::copy_backward(table.names.begin() + (at - 1), table.names.begin() + last,
                         table.names.begin() + last + 1);
    }
  }
  table.names[at - 1] = entry;
  if (table.num < count) ++table.num;
}

// add_to_report for a count that may rank: finds its place and inserts it.
// Kept out of line so that the common early return costs no register saves.
[[gnu::noinline]] void place_in_report(RankingTable& table, uint8_t count, const RankedEntry& entry) {
  for (uint8_t i = 1; i <= table.num; ++i) {
    if (ranks_above(entry.dls, table.names[i - 1].dls)) {
      insert_at(table, count, entry, i);
      return;
    }
  }
  if (table.num != count) insert_at(table, count, entry, static_cast<uint8_t>(table.num + 1));
}

}  // namespace

void add_to_report(RankingTable& table, uint8_t count, const RankedEntry& entry) {
  if (!may_rank(table, count, entry.dls)) return;
  place_in_report(table, count, entry);
}

}  // namespace zorvane
