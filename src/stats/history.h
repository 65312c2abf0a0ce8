// The per-area history file (NAME.DLS) and its successor (NAME.$$$): 16-byte
// records, a file name and its counter as read at the previous history run.
#ifndef ZORVANE_STATS_HISTORY_H_
#define ZORVANE_STATS_HISTORY_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Encodes a record straight from a name field as another file holds it (a
// length byte, which is cut to 12, then 12 character bytes; 3 more bytes
// after the field must be readable) and a counter. The bytes beyond the
// name are zero. Inline: the successor gets a record for every entry.
inline void put_save_record(const uint8_t* name_field, INT3 dls, uint8_t* rec) {
  const uint8_t len = name_field[0] < 12 ? name_field[0] : 12;
  const uint32_t count = static_cast<uint32_t>(INT3_TO_LONGINT(dls));
  if constexpr (std::endian::native == std::endian::little) {
    // Two words, written once each: the length and characters 1 to 7, then
    // characters 8 to 12 and the counter.
    uint64_t w0 = 0;
    uint64_t w1 = 0;
    std::memcpy(&w0, name_field, 8);
    std::memcpy(&w1, name_field + 8, 8);
    w0 = (w0 & (kNameLowMask[len] << 8)) | len;
    w1 = (w1 & ((kNameLowMask[len] >> 56) | (uint64_t{kNameHighMask[len]} << 8))) | (uint64_t{count} << 40);
    std::memcpy(rec, &w0, 8);
    std::memcpy(rec + 8, &w1, 8);
  } else {
    rec[save_offset::NAME] = len;
    for (size_t i = 0; i < 12; ++i) rec[save_offset::NAME + 1 + i] = i < len ? name_field[1 + i] : 0;
    rec[save_offset::DLS] = static_cast<uint8_t>(count);
    rec[save_offset::DLS + 1] = static_cast<uint8_t>(count >> 8);
    rec[save_offset::DLS + 2] = static_cast<uint8_t>(count >> 16);
  }
}

}  // namespace zorvane

#endif  // ZORVANE_STATS_HISTORY_H_
