#include "stats/dir_file.h"

#include <cstring>

#include "base/bytes.h"

namespace zorvane {
namespace {

// get_text for the hot path: copies the whole fixed-size field (a few wide
// moves, no call) and takes the length cut to the capacity; the characters
// beyond the length carry no meaning.
template <size_t N>
void take_text(FixedText<N>& t, const uint8_t* p) {
  t.len = p[0] < N ? p[0] : static_cast<uint8_t>(N);
  std::memcpy(t.chars.data(), p + 1, N);
}

}  // namespace

void decode_dir_record(const uint8_t* p, DIR_TYPE* r) {
  namespace o = dir_offset;
  decode_dir_entry(p, r);
  r->DATAROOT = get_u16(p + o::DATAROOT);
  r->DATEROOT = get_u16(p + o::DATEROOT);
  r->FREEROOT = get_u16(p + o::FREEROOT);
  r->FILES = get_u16(p + o::FILES);
  r->ID = get_u16(p + o::ID);
  r->LAST = get_u16(p + o::LAST);
  r->NEXT = get_u16(p + o::NEXT);
  r->LEFT = get_u16(p + o::LEFT);
  r->RIGHT = get_u16(p + o::RIGHT);
  take_text(r->PWTYPE, p + o::PWTYPE);
  take_text(r->EXTRA, p + o::EXTRA);
}

DIR_TYPE decode_dir_record(const uint8_t* p) {
  DIR_TYPE r;
  decode_dir_record(p, &r);
  return r;
}

void encode_dir_record(const DIR_TYPE& r, uint8_t* p) {
  namespace o = dir_offset;
  for (size_t i = 0; i < DIR_RECORD_SIZE; ++i) p[i] = 0;
  p[o::ACTIVE] = r.ACTIVE ? 1 : 0;
  put_text(p + o::NAME, 12, r.NAME.view());
  put_text(p + o::DESCRIP, 40, r.DESCRIP.view());
  put_u16(p + o::LEN, r.LEN);
  put_u16(p + o::ID, r.ID);
  p[o::DATE] = r.DATE.YEAR;
  p[o::DATE + 1] = r.DATE.MONTH;
  p[o::DATE + 2] = r.DATE.DAY;
  put_u16(p + o::LAST, r.LAST);
  put_u16(p + o::NEXT, r.NEXT);
  put_u16(p + o::LEFT, r.LEFT);
  put_u16(p + o::RIGHT, r.RIGHT);
  put_u24(p + o::TIMES, static_cast<uint32_t>(INT3_TO_LONGINT(r.TIMES)));
  put_text(p + o::PWTYPE, 2, r.PWTYPE.view());
  p[o::OFFLINE] = r.OFFLINE ? 1 : 0;
  put_text(p + o::EXTRA, 8, r.EXTRA.view());
}

DosError dir_open(DirReader& r, const std::string& dos_name) { return r.file.open_read(dos_name); }

DosError dir_read_record(DirReader& r, DIR_TYPE* rec) {
  const uint8_t* p = nullptr;
  if (DosError e = dir_read_view(r, &p)) return e;
  decode_dir_entry(p, rec);
  return kDosOk;
}

// The fields the system uses, decoded in place; the others (the header
// layout, ID, the tree links, PWTYPE and EXTRA) are left as they were.
void decode_dir_entry(const uint8_t* p, DIR_TYPE* rec) {
  namespace o = dir_offset;
  rec->ACTIVE = p[o::ACTIVE] != 0;
  take_text(rec->NAME, p + o::NAME);
  take_text(rec->DESCRIP, p + o::DESCRIP);
  rec->LEN = get_u16(p + o::LEN);
  rec->DATE = get_date(p + o::DATE);
  rec->TIMES = int3_from_u24(get_u24(p + o::TIMES));
  rec->OFFLINE = p[o::OFFLINE] != 0;
}

DosError dir_close(DirReader& r) { return r.file.close(); }

}  // namespace zorvane
