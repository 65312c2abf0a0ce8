/*
 * Converts history records between their 16 file bytes and SaveRecord, encoding through the
 * header's word-based writer.
 */
#include "stats/history.h"

#include <cstdint>
#include <cstring>

namespace zorvane {

SaveRecord decode_save_record(const uint8_t* p) {
  SaveRecord r;
  r.name = get_text<12>(p + save_offset::kName);
  r.dls = int3_from_u24(get_u24(p + save_offset::kDls));
  return r;
}

void encode_save_record(const SaveRecord& r, uint8_t* p) {
  // Sixteen bytes, not 13, because put_save_record reads two 8-byte words from here.
  uint8_t field[16] = {};
  field[0] = r.name.len;
  std::memcpy(field + 1, r.name.chars.data(), 12);
  put_save_record(field, r.dls, p);
}

}  // namespace zorvane
