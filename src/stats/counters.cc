#include "stats/counters.h"

namespace zorvane {

int32_t INT3_TO_LONGINT(INT3 X) {
  return static_cast<int32_t>((static_cast<uint32_t>(X.HIGH) << 16) | X.LOW);
}

bool COMPARE_INT3(INT3 X, uint8_t FUNC, INT3 Y) {
  int32_t XL = INT3_TO_LONGINT(X) - INT3_TO_LONGINT(Y);
  if (XL > 0) return (FUNC & K_GREATER) != 0;
  if (XL < 0) return (FUNC & K_LESS) != 0;
  return (FUNC & K_EQUAL) != 0;
}

void SUB_INT3(INT3& X, INT3 Y) {
  int32_t ANS = INT3_TO_LONGINT(X) - INT3_TO_LONGINT(Y);
  if (ANS < 0) ANS = 0;
  X.LOW = static_cast<uint16_t>(ANS & 65535);
  X.HIGH = static_cast<uint8_t>((static_cast<uint32_t>(ANS) >> 16) & 255);
}

}  // namespace zorvane
