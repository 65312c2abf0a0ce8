// Three-byte download counters, as the board's directory files and this
// system's history files store them: 24-bit unsigned, low byte first.
#ifndef ZORVANE_BASE_COUNTERS_H_
#define ZORVANE_BASE_COUNTERS_H_

#include <cstdint>

namespace zorvane {

struct Int3 {
  uint16_t low = 0;
  uint8_t high = 0;
};

// Relation bits for compare_int3: 1 equal, 2 greater, 4 less.
inline constexpr uint8_t kEqual = 1;
inline constexpr uint8_t kGreater = 2;
inline constexpr uint8_t kGreaterOrEqual = 3;
inline constexpr uint8_t kLess = 4;
inline constexpr uint8_t kLessOrEqual = 5;

// The layout of a counter in one place: low word, then high byte. These are
// inline: the scan calls them for every entry.
inline int32_t int3_value(Int3 x) {
  return static_cast<int32_t>((static_cast<uint32_t>(x.high) << 16) | x.low);
}
inline Int3 int3_from_u24(uint32_t v) {
  return Int3{static_cast<uint16_t>(v & 0xFFFF), static_cast<uint8_t>((v >> 16) & 0xFF)};
}
// True when the relation of X to Y is among those FUNC names.
inline bool compare_int3(Int3 x, uint8_t func, Int3 y) {
  int32_t xl = int3_value(x) - int3_value(y);
  if (xl > 0) return (func & kGreater) != 0;
  if (xl < 0) return (func & kLess) != 0;
  return (func & kEqual) != 0;
}
// X := X - Y, floored at zero.
inline void sub_int3(Int3& x, Int3 y) {
  int32_t ans = int3_value(x) - int3_value(y);
  x = int3_from_u24(static_cast<uint32_t>(ans < 0 ? 0 : ans));
}

}  // namespace zorvane

#endif  // ZORVANE_BASE_COUNTERS_H_
