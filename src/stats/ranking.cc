#include "stats/ranking.h"

#include <algorithm>

namespace zorvane {

namespace {

// add_to_report for a count that may rank: finds its place and inserts it.
// Kept out of line so that the common early return costs no register saves.
[[gnu::noinline]] void place_in_report(RankingTable& report, uint8_t count, std::string_view name,
                                       std::string_view desc, Int3 dls, bool offline,
                                       DateRec date, uint16_t len) {
  for (uint8_t i = 1; i <= report.num; ++i) {
    if (compare_int3(dls, kGreater, report.names[i - 1].dls)) {
      insert_report(report, count, name, desc, dls, offline, date, len, i);
      return;
    }
  }
  if (report.num != count) {
    insert_report(report, count, name, desc, dls, offline, date, len, static_cast<uint8_t>(report.num + 1));
  }
}

}  // namespace

void add_to_report(RankingTable& report, uint8_t count, std::string_view name, std::string_view desc, Int3 dls,
                   bool offline, DateRec date, uint16_t len) {
  if (!may_rank(report, count, dls)) return;
  place_in_report(report, count, name, desc, dls, offline, date, len);
}

void insert_report(RankingTable& report, uint8_t count, std::string_view name, std::string_view desc, Int3 dls,
                   bool offline, DateRec date, uint16_t len, uint8_t at) {
  if (at > count || at < 1 || at > kEntryMax) return;
  if (at <= report.num) shuffle(report, at);
  RankedEntry& e = report.names[at - 1];
  e.name.assign(name);
  e.desc.assign(desc);
  e.dls = dls;
  e.offline = offline;
  e.date = date;
  e.len = len;
  if (report.num < count) ++report.num;
}

void shuffle(RankingTable& report, uint8_t at) {
  if (at < 1 || at > report.num) return;
  // Entries AT..NUM move to AT+1..NUM+1; one that would pass slot 100 is dropped.
  size_t last = std::min<size_t>(report.num, kEntryMax - 1);
  if (last < at) return;
  std::copy_backward(report.names.begin() + (at - 1), report.names.begin() + last,
                     report.names.begin() + last + 1);
}

}  // namespace zorvane
