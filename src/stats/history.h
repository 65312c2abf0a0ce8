// The per-area history file (NAME.DLS) and its successor (NAME.$$$): 16-byte
// records, a file name and its counter as read at the previous history run.
#ifndef ZORVANE_STATS_HISTORY_H_
#define ZORVANE_STATS_HISTORY_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "driver/records.h"
#include "stats/counters.h"

namespace zorvane {

namespace save_offset {
inline constexpr size_t NAME = 0;  // text of capacity 12: 13 bytes
inline constexpr size_t DLS = 13;  // INT3
inline constexpr size_t END = 16;
}  // namespace save_offset

inline constexpr size_t SAVE_RECORD_SIZE = 16;
static_assert(save_offset::END == SAVE_RECORD_SIZE);

struct SAVE_RECORD {
  FixedText<12> NAME;
  INT3 DLS;
};

// For a name of length 0 to 12 held in a 12-character field: the bits of
// characters 1 to 8 and 9 to 12, taken as little-endian words, that belong
// to it. A table, since the length varies from name to name and a branch on
// it is often mispredicted on the hot path.
inline constexpr auto kNameLowMask = [] {
  std::array<uint64_t, 13> m{};
  for (size_t len = 0; len <= 12; ++len) m[len] = len >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * len)) - 1;
  return m;
}();
inline constexpr auto kNameHighMask = [] {
  std::array<uint32_t, 13> m{};
  for (size_t len = 0; len <= 12; ++len) {
    m[len] = len <= 8 ? 0 : len >= 12 ? ~uint32_t{0} : (uint32_t{1} << (8 * (len - 8))) - 1;
  }
  return m;
}();

SAVE_RECORD decode_save_record(const uint8_t* rec);
void encode_save_record(const SAVE_RECORD& r, uint8_t* rec);

}  // namespace zorvane

#endif  // ZORVANE_STATS_HISTORY_H_
