// The per-area history file (NAME.DLS) and its successor (NAME.$$$): 16-byte
// records, a file name and its counter as read at the previous history run.
#ifndef ZORVANE_STATS_HISTORY_H_
#define ZORVANE_STATS_HISTORY_H_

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

SAVE_RECORD decode_save_record(const uint8_t* rec);
void encode_save_record(const SAVE_RECORD& r, uint8_t* rec);

}  // namespace zorvane

#endif  // ZORVANE_STATS_HISTORY_H_
