#include "stats/history.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "driver/bytes.h"

namespace zorvane {

SAVE_RECORD decode_save_record(const uint8_t* p) {
  SAVE_RECORD r;
  r.NAME = get_text<12>(p + save_offset::NAME);
  r.DLS = int3_from_u24(get_u24(p + save_offset::DLS));
  return r;
}

void encode_save_record(const SAVE_RECORD& r, uint8_t* p) {
  // put_text for the 12-character field without a loop over the name: the
  // successor gets a record per entry. The bytes beyond the name are zero.
  const uint8_t len = r.NAME.len < 12 ? r.NAME.len : 12;
  uint8_t* name = p + save_offset::NAME;
  name[0] = len;
  if constexpr (std::endian::native == std::endian::little) {
    // Two words with the bytes beyond the length masked off.
    uint64_t low = 0;
    uint32_t high = 0;
    std::memcpy(&low, r.NAME.chars.data(), 8);
    std::memcpy(&high, r.NAME.chars.data() + 8, 4);
    low &= kNameLowMask[len];
    high &= kNameHighMask[len];
    std::memcpy(name + 1, &low, 8);
    std::memcpy(name + 9, &high, 4);
  } else {
    std::memcpy(name + 1, r.NAME.chars.data(), 12);
    for (size_t i = len; i < 12; ++i) name[1 + i] = 0;
  }
  put_u24(p + save_offset::DLS, static_cast<uint32_t>(INT3_TO_LONGINT(r.DLS)));
}

}  // namespace zorvane
