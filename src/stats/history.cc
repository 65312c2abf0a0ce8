#include "stats/history.h"

#include <cstdint>
#include <cstring>

namespace zorvane {

SAVE_RECORD decode_save_record(const uint8_t* p) {
  SAVE_RECORD r;
  r.NAME = get_text<12>(p + save_offset::NAME);
  r.DLS = int3_from_u24(get_u24(p + save_offset::DLS));
  return r;
}

void encode_save_record(const SAVE_RECORD& r, uint8_t* p) {
  uint8_t field[16] = {};
  field[0] = r.NAME.len;
  std::memcpy(field + 1, r.NAME.chars.data(), 12);
  put_save_record(field, r.DLS, p);
}

}  // namespace zorvane
