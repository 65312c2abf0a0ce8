#include "stats/dir_file.h"

#include <cstring>

#include "base/bytes.h"

namespace zorvane {
namespace {

// get_text for the hot path: copies the whole fixed-size field (a few wide
// moves, no call) and takes the length cut to the capacity; the characters
// beyond the length carry no meaning.
template <size_t n>
void take_text(FixedText<n>& t, const uint8_t* p) {
  t.len = p[0] < n ? p[0] : static_cast<uint8_t>(n);
  std::memcpy(t.chars.data(), p + 1, n);
}

}  // namespace

void decode_dir_record(const uint8_t* p, DirEntry* r) {
  namespace o = dir_offset;
  decode_dir_entry(p, r);
  r->dataroot = get_u16(p + o::kDataroot);
  r->dateroot = get_u16(p + o::kDateroot);
  r->freeroot = get_u16(p + o::kFreeroot);
  r->files = get_u16(p + o::kFiles);
  r->id = get_u16(p + o::kId);
  r->last = get_u16(p + o::kLast);
  r->next = get_u16(p + o::kNext);
  r->left = get_u16(p + o::kLeft);
  r->right = get_u16(p + o::kRight);
  take_text(r->pwtype, p + o::kPwtype);
  take_text(r->extra, p + o::kExtra);
}

DirEntry decode_dir_record(const uint8_t* p) {
  DirEntry r;
  decode_dir_record(p, &r);
  return r;
}

void encode_dir_record(const DirEntry& r, uint8_t* p) {
  namespace o = dir_offset;
  for (size_t i = 0; i < kDirRecordSize; ++i) p[i] = 0;
  p[o::kActive] = r.active ? 1 : 0;
  put_text(p + o::kName, 12, r.name.view());
  put_text(p + o::kDescrip, 40, r.descrip.view());
  put_u16(p + o::kLen, r.len);
  put_u16(p + o::kId, r.id);
  p[o::kDate] = r.date.year;
  p[o::kDate + 1] = r.date.month;
  p[o::kDate + 2] = r.date.day;
  put_u16(p + o::kLast, r.last);
  put_u16(p + o::kNext, r.next);
  put_u16(p + o::kLeft, r.left);
  put_u16(p + o::kRight, r.right);
  put_u24(p + o::kTimes, static_cast<uint32_t>(int3_value(r.times)));
  put_text(p + o::kPwtype, 2, r.pwtype.view());
  p[o::kOffline] = r.offline ? 1 : 0;
  put_text(p + o::kExtra, 8, r.extra.view());
}

DosError dir_open(DirReader& r, const std::string& dos_name) { return r.file.open_read(dos_name); }

DosError dir_read_record(DirReader& r, DirEntry* rec) {
  const uint8_t* p = nullptr;
  if (DosError e = dir_read_view(r, &p)) return e;
  decode_dir_entry(p, rec);
  return kDosOk;
}

// The fields the system uses, decoded in place; the others (the header
// layout, ID, the tree links, PWTYPE and EXTRA) are left as they were.
void decode_dir_entry(const uint8_t* p, DirEntry* rec) {
  namespace o = dir_offset;
  rec->active = p[o::kActive] != 0;
  take_text(rec->name, p + o::kName);
  take_text(rec->descrip, p + o::kDescrip);
  rec->len = get_u16(p + o::kLen);
  rec->date = get_date(p + o::kDate);
  rec->times = int3_from_u24(get_u24(p + o::kTimes));
  rec->offline = p[o::kOffline] != 0;
}

DosError dir_close(DirReader& r) { return r.file.close(); }

}  // namespace zorvane
