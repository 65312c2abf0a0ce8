// Three-byte download counters, as the board's directory files and this
// system's history files store them: 24-bit unsigned, low byte first.
#ifndef ZORVANE_BASE_COUNTERS_H_
#define ZORVANE_BASE_COUNTERS_H_

#include <cstdint>

namespace zorvane {

struct INT3 {
  uint16_t LOW = 0;
  uint8_t HIGH = 0;
};

// Relation bits for COMPARE_INT3: 1 equal, 2 greater, 4 less.
inline constexpr uint8_t K_EQUAL = 1;
inline constexpr uint8_t K_GREATER = 2;
inline constexpr uint8_t K_GREATER_OR_EQUAL = 3;
inline constexpr uint8_t K_LESS = 4;
inline constexpr uint8_t K_LESS_OR_EQUAL = 5;

// These are inline: the scan calls them for every entry.
inline int32_t INT3_TO_LONGINT(INT3 X) {
  return static_cast<int32_t>((static_cast<uint32_t>(X.HIGH) << 16) | X.LOW);
}
// True when the relation of X to Y is among those FUNC names.
inline bool COMPARE_INT3(INT3 X, uint8_t FUNC, INT3 Y) {
  int32_t XL = INT3_TO_LONGINT(X) - INT3_TO_LONGINT(Y);
  if (XL > 0) return (FUNC & K_GREATER) != 0;
  if (XL < 0) return (FUNC & K_LESS) != 0;
  return (FUNC & K_EQUAL) != 0;
}
// X := X - Y, floored at zero.
inline void SUB_INT3(INT3& X, INT3 Y) {
  int32_t ANS = INT3_TO_LONGINT(X) - INT3_TO_LONGINT(Y);
  if (ANS < 0) ANS = 0;
  X.LOW = static_cast<uint16_t>(ANS & 65535);
  X.HIGH = static_cast<uint8_t>((static_cast<uint32_t>(ANS) >> 16) & 255);
}

inline INT3 int3_from_u24(uint32_t v) {
  return INT3{static_cast<uint16_t>(v & 0xFFFF), static_cast<uint8_t>((v >> 16) & 0xFF)};
}

}  // namespace zorvane

#endif  // ZORVANE_BASE_COUNTERS_H_
