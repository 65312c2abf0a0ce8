/*
 * Checks the 24-bit counter helpers at their edges: the largest value, the step from low word to
 * high byte, each relation bit, and subtraction that would go below zero.
 */
#include "base/counters.h"

#include <gtest/gtest.h>

namespace zorvane {
namespace {

TEST(Counters, Conversion) {
  EXPECT_EQ(int3_value(Int3{65535, 255}), 16777215);
  EXPECT_EQ(int3_value(Int3{0, 1}), 65536);
  EXPECT_EQ(int3_value(int3_from_u24(0x0186A0)), 100000);
}

// big is 65536 and small 65535, so a comparison of the low words alone would get their order
// wrong.
TEST(Counters, CompareTable) {
  const Int3 big{0, 1}, small{65535, 0}, five{5, 0};
  struct Case {
    Int3 x;
    uint8_t func;
    Int3 y;
    bool want;
  };
  // A mask of 0 matches no relation, 7 matches each one and 6 means "not equal". Bit 8 names no
  // relation and is ignored.
  const Case cases[] = {
      {big, kGreater, small, true},   {small, kGreater, big, false},
      {small, kLess, big, true},      {five, kGreater, five, false},
      {five, kGreaterOrEqual, five, true}, {five, kLessOrEqual, five, true},
      {five, kEqual, five, true},     {big, kEqual, small, false},
      {big, 0, small, false},          {five, 0, five, false},
      {big, 7, small, true},           {five, 7, five, true},
      {big, 6, small, true},           {five, 6, five, false},
      {big, 8 | kLess, small, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_int3(c.x, c.func, c.y), c.want)
        << int3_value(c.x) << " " << int(c.func) << " " << int3_value(c.y);
  }
}

TEST(Counters, SubtractFloorsAtZeroAndBorrowsAcrossBytes) {
  struct Case {
    uint32_t x, y, want;
  };
  const Case cases[] = {{5, 7, 0}, {65536, 1, 65535}, {1234, 1234, 0}, {15, 10, 5},
                        {16777215, 0, 16777215}, {0, 16777215, 0}};
  for (const Case& c : cases) {
    Int3 x = int3_from_u24(c.x);
    sub_int3(x, int3_from_u24(c.y));
    EXPECT_EQ(int3_value(x), static_cast<int32_t>(c.want)) << c.x << "-" << c.y;
  }
  // 65536 - 1 checked by member: the borrow empties the high byte and fills the low word.
  Int3 x{0, 1};
  sub_int3(x, Int3{1, 0});
  EXPECT_EQ(x.low, 65535);
  EXPECT_EQ(x.high, 0);
}

}  // namespace
}  // namespace zorvane
