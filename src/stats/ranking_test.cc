/*
 * Checks the top-count table by offering entries through add_to_report and reading back the slots.
 * Small cases run through a helper that starts from an empty table and renders the result as
 * strings, so order, ties and evictions compare in one step. Separate tests fill all 100 slots and
 * check text cutting.
 */
#include "stats/ranking.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {
namespace {

// An entry as the scan offers it: texts cut to the entry's fields.
RankedEntry entry(std::string_view name, std::string_view desc, uint32_t dls, bool offline = false) {
  RankedEntry e;
  e.name.assign(name);
  e.desc.assign(desc);
  e.dls = int3_from_u24(dls);
  e.offline = offline;
  return e;
}

struct Offer {
  std::string name;
  uint32_t dls;
};

// Offers files in order to an empty table and returns "name:count" per entry.
std::vector<std::string> rank(uint8_t count, const std::vector<Offer>& offers) {
  RankingTable t;
  for (const Offer& o : offers) {
    // The same count goes with each offer, because the table counts as full only when num equals
    // it.
    add_to_report(t, count, entry(o.name, "d", o.dls));
  }
  std::vector<std::string> out;
  // Stops at num, as slots past it can hold leftovers: with count 4, E:3 pushes D:2 into slot 5
  // while num stays 4.
  for (int i = 0; i < t.num; ++i) {
    out.push_back(t.names[i].name.str() + ":" + std::to_string(int3_value(t.names[i].dls)));
  }
  return out;
}

TEST(Ranking, Table) {
  using v = std::vector<std::string>;
  struct Case {
    const char* what;
    uint8_t count;
    std::vector<Offer> offers;
    v want;
  };
  // The 24-bit row straddles 65535 and 65536 and ends at 16777215, the largest 24-bit value, so a
  // comparison that dropped the high byte would misorder it.
  const Case cases[] = {
      {"zero never enters", 10, {{"Z", 0}}, {}},
      {"zeros never enter beside others", 10, {{"Y", 0}, {"A", 3}, {"Z", 0}}, {"A:3"}},
      {"empty table takes the first", 10, {{"A", 5}}, {"A:5"}},
      {"tie goes after equals", 10, {{"A", 9}, {"B", 7}, {"C", 7}, {"D", 3}, {"E", 7}},
       {"A:9", "B:7", "C:7", "E:7", "D:3"}},
      {"full table refuses a tie with the last", 4, {{"A", 9}, {"B", 7}, {"C", 7}, {"D", 2}, {"E", 2}},
       {"A:9", "B:7", "C:7", "D:2"}},
      {"full table drops its last", 4, {{"A", 9}, {"B", 7}, {"C", 7}, {"D", 2}, {"E", 3}},
       {"A:9", "B:7", "C:7", "E:3"}},
      {"count 1 keeps the first of the highest", 1, {{"A", 4}, {"B", 4}, {"C", 2}}, {"A:4"}},
      {"24-bit counts", 10, {{"A", 65535}, {"B", 65536}, {"C", 16777215}},
       {"C:16777215", "B:65536", "A:65535"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rank(c.count, c.offers), c.want) << c.what;
}

TEST(Ranking, FullHundredShiftsWithoutOverrun) {
  // On the heap, sized exactly, so that a write past slot 100 shows under the
  // address sanitizer.
  auto table = std::make_unique<RankingTable>();
  RankingTable& t = *table;
  // Counts fall from 1000 to 901, so each entry is appended without a shift.
  for (int i = 0; i < 100; ++i) {
    add_to_report(t, 100, entry("F" + std::to_string(i), "", 1000 - i));
  }
  ASSERT_EQ(t.num, 100);
  // 5000 beats the last entry's 901 and goes to slot 1; slots 1 to 99 move on one place and F99 is
  // overwritten.
  add_to_report(t, 100, entry("TOP", "", 5000));
  EXPECT_EQ(t.num, 100);
  EXPECT_EQ(t.names[0].name.str(), "TOP");
  EXPECT_EQ(t.names[1].name.str(), "F0");
  EXPECT_EQ(t.names[99].name.str(), "F98");
}

TEST(Ranking, LongTextsAreCut) {
  RankingTable t;
  add_to_report(t, 10, entry("ABCDEFGHIJKLMNOP", std::string(50, 'd'), 1, true));
  EXPECT_EQ(t.names[0].name.str(), "ABCDEFGHIJKL");
  EXPECT_EQ(t.names[0].desc.str(), std::string(40, 'd'));
  EXPECT_TRUE(t.names[0].offline);
}

}  // namespace
}  // namespace zorvane
