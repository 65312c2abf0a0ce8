#include "base/counters.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

TEST(Counters, Conversion) {
  EXPECT_EQ(INT3_TO_LONGINT(INT3{65535, 255}), 16777215);
  EXPECT_EQ(INT3_TO_LONGINT(INT3{0, 1}), 65536);
  EXPECT_EQ(INT3_TO_LONGINT(int3_from_u24(0x0186A0)), 100000);
}

TEST(Counters, CompareTable) {
  const INT3 big{0, 1}, small{65535, 0}, five{5, 0};
  struct Case {
    INT3 x;
    uint8_t func;
    INT3 y;
    bool want;
  };
  const Case cases[] = {
      {big, K_GREATER, small, true},   {small, K_GREATER, big, false},
      {small, K_LESS, big, true},      {five, K_GREATER, five, false},
      {five, K_GREATER_OR_EQUAL, five, true}, {five, K_LESS_OR_EQUAL, five, true},
      {five, K_EQUAL, five, true},     {big, K_EQUAL, small, false},
      {big, 0, small, false},          {five, 0, five, false},
      {big, 7, small, true},           {five, 7, five, true},
      {big, 6, small, true},           {five, 6, five, false},
      {big, 8 | K_LESS, small, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(COMPARE_INT3(c.x, c.func, c.y), c.want)
        << INT3_TO_LONGINT(c.x) << " " << int(c.func) << " " << INT3_TO_LONGINT(c.y);
  }
}

TEST(Counters, SubtractFloorsAtZeroAndBorrowsAcrossBytes) {
  struct Case {
    uint32_t x, y, want;
  };
  const Case cases[] = {{5, 7, 0}, {65536, 1, 65535}, {1234, 1234, 0}, {15, 10, 5},
                        {16777215, 0, 16777215}, {0, 16777215, 0}};
  for (const Case& c : cases) {
    INT3 x = int3_from_u24(c.x);
    SUB_INT3(x, int3_from_u24(c.y));
    EXPECT_EQ(INT3_TO_LONGINT(x), static_cast<int32_t>(c.want)) << c.x << "-" << c.y;
  }
  INT3 x{0, 1};
  SUB_INT3(x, INT3{1, 0});
  EXPECT_EQ(x.LOW, 65535);
  EXPECT_EQ(x.HIGH, 0);
}

}  // namespace
}  // namespace zorvane
