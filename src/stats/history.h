// The per-area history file (NAME.DLS) and its successor (NAME.$$$): 16-byte
// records, a file name and its counter as read at the previous history run.
#ifndef ZORVANE_STATS_HISTORY_H_
#define ZORVANE_STATS_HISTORY_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "base/counters.h"
#include "base/records.h"

namespace zorvane {

namespace save_offset {
inline constexpr size_t kName = 0;  // text of capacity 12: 13 bytes
inline constexpr size_t kDls = 13;  // Int3
inline constexpr size_t kEnd = 16;
}  // namespace save_offset

inline constexpr size_t kSaveRecordSize = 16;
static_assert(save_offset::kEnd == kSaveRecordSize);

struct SaveRecord {
  FixedText<12> name;
  Int3 dls;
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

SaveRecord decode_save_record(const uint8_t* rec);
void encode_save_record(const SaveRecord& r, uint8_t* rec);

// A record as its two little-endian words: the length and characters 1 to
// 7; characters 8 to 12 and the counter (its top three bytes). The scan
// writes the successor's record and looks the name up from the same words.
struct SaveWords {
  uint64_t w0;
  uint64_t w1;
};
inline constexpr uint64_t kSaveCharsMask = 0xFF'FFFF'FFFFULL;  // the character bytes of w1

// True when two records hold the same name (their counters do not count).
inline bool same_name(SaveWords a, SaveWords b) { return a.w0 == b.w0 && ((a.w1 ^ b.w1) & kSaveCharsMask) == 0; }

// The words of a record for a name held in a name field as another file
// holds it (a length byte, which is cut to 12, then 12 character bytes; 3
// more bytes after the field must be readable) and a counter. The bytes
// beyond the name are zero. Inline: the successor gets a record per entry.
inline SaveWords save_words(const uint8_t* name_field, uint32_t count) {
  const uint8_t len = name_field[0] < 12 ? name_field[0] : 12;
  // The bytes beyond the length carry no meaning: masked off by table, as
  // branches on a length that varies from name to name are mispredicted.
  uint64_t w0 = (get_u64(name_field) & (kNameLowMask[len] << 8)) | len;
  uint64_t w1 = (get_u64(name_field + 8) & ((kNameLowMask[len] >> 56) | (uint64_t{kNameHighMask[len]} << 8))) |
                (uint64_t{count & 0xFFFFFF} << 40);
  return SaveWords{w0, w1};
}
inline void put_save_words(SaveWords w, uint8_t* rec) {
  put_u64(rec, w.w0);
  put_u64(rec + 8, w.w1);
}
inline void put_save_record(const uint8_t* name_field, Int3 dls, uint8_t* rec) {
  put_save_words(save_words(name_field, static_cast<uint32_t>(int3_value(dls))), rec);
}

}  // namespace zorvane

#endif  // ZORVANE_STATS_HISTORY_H_
