#include "stats/counters.h"

namespace zorvane {

void SUB_INT3(INT3& X, INT3 Y) {
  int32_t ANS = INT3_TO_LONGINT(X) - INT3_TO_LONGINT(Y);
  if (ANS < 0) ANS = 0;
  X.LOW = static_cast<uint16_t>(ANS & 65535);
  X.HIGH = static_cast<uint8_t>((static_cast<uint32_t>(ANS) >> 16) & 255);
}

}  // namespace zorvane
