#include "stats/ranking.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorvane {
namespace {

struct Offer {
  std::string name;
  uint32_t dls;
};

// Offers files in order to an empty table and returns "name:count" per entry.
std::vector<std::string> rank(uint8_t count, const std::vector<Offer>& offers) {
  REPORT_TYPE t;
  for (const Offer& o : offers) {
    ADD_TO_REPORT(t, count, o.name, "d", int3_from_u24(o.dls), false, DATEREC{90, 1, 1}, 8);
  }
  std::vector<std::string> out;
  for (int i = 0; i < t.NUM; ++i) {
    out.push_back(t.NAMES[i].NAME.str() + ":" + std::to_string(INT3_TO_LONGINT(t.NAMES[i].DLS)));
  }
  return out;
}

TEST(Ranking, Table) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    uint8_t count;
    std::vector<Offer> offers;
    V want;
  };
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
  auto table = std::make_unique<REPORT_TYPE>();
  REPORT_TYPE& t = *table;
  for (int i = 0; i < 100; ++i) {
    ADD_TO_REPORT(t, 100, "F" + std::to_string(i), "", int3_from_u24(1000 - i), false, DATEREC{}, 0);
  }
  ASSERT_EQ(t.NUM, 100);
  ADD_TO_REPORT(t, 100, "TOP", "", int3_from_u24(5000), false, DATEREC{}, 0);
  EXPECT_EQ(t.NUM, 100);
  EXPECT_EQ(t.NAMES[0].NAME.str(), "TOP");
  EXPECT_EQ(t.NAMES[1].NAME.str(), "F0");
  EXPECT_EQ(t.NAMES[99].NAME.str(), "F98");
}

TEST(Ranking, LongTextsAreCut) {
  REPORT_TYPE t;
  ADD_TO_REPORT(t, 10, "ABCDEFGHIJKLMNOP", std::string(50, 'd'), int3_from_u24(1), true, DATEREC{}, 0);
  EXPECT_EQ(t.NAMES[0].NAME.str(), "ABCDEFGHIJKL");
  EXPECT_EQ(t.NAMES[0].DESC.str(), std::string(40, 'd'));
  EXPECT_TRUE(t.NAMES[0].OFFLINE);
}

}  // namespace
}  // namespace zorvane
