#include "stats/history.h"

#include "driver/bytes.h"

namespace zorvane {

SAVE_RECORD decode_save_record(const uint8_t* p) {
  SAVE_RECORD r;
  r.NAME = get_text<12>(p + save_offset::NAME);
  r.DLS = int3_from_u24(get_u24(p + save_offset::DLS));
  return r;
}

void encode_save_record(const SAVE_RECORD& r, uint8_t* p) {
  put_text(p + save_offset::NAME, 12, r.NAME.view());
  put_u24(p + save_offset::DLS, static_cast<uint32_t>(INT3_TO_LONGINT(r.DLS)));
}

}  // namespace zorvane
