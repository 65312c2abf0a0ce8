// The board's area directory file (NAME.DIR): 86-byte records, a header
// record first, then one entry record per file slot, in file order.
#ifndef ZORVANE_STATS_DIR_FILE_H_
#define ZORVANE_STATS_DIR_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/counters.h"
#include "base/dos_error.h"
#include "base/records.h"
#include "dos/dos_file.h"

namespace zorvane {

// Byte offsets of the fields in a record.
namespace dir_offset {
inline constexpr size_t kActive = 0;
// Header layout
inline constexpr size_t kDataroot = 1;
inline constexpr size_t kDateroot = 3;
inline constexpr size_t kFreeroot = 5;
inline constexpr size_t kFiles = 7;
// Entry layout
inline constexpr size_t kName = 1;      // text of capacity 12: 13 bytes
inline constexpr size_t kDescrip = 14;  // text of capacity 40: 41 bytes
inline constexpr size_t kLen = 55;
inline constexpr size_t kId = 57;
inline constexpr size_t kDate = 59;     // YEAR, MONTH, DAY
inline constexpr size_t kLast = 62;
inline constexpr size_t kNext = 64;
inline constexpr size_t kLeft = 66;
inline constexpr size_t kRight = 68;
inline constexpr size_t kTimes = 70;    // Int3
inline constexpr size_t kPwtype = 73;   // text of capacity 2: 3 bytes
inline constexpr size_t kOffline = 76;
inline constexpr size_t kExtra = 77;    // text of capacity 8: 9 bytes
inline constexpr size_t kEnd = 86;
}  // namespace dir_offset

inline constexpr size_t kDirRecordSize = 86;
static_assert(dir_offset::kEnd == kDirRecordSize);

// One record of the file; the header fields and the entry fields share bytes,
// so both layouts are decoded from every record.
struct DirEntry {
  bool active = false;
  // Header layout
  uint16_t dataroot = 0;
  uint16_t dateroot = 0;
  uint16_t freeroot = 0;
  uint16_t files = 0;
  // Entry layout
  FixedText<12> name;
  FixedText<40> descrip;
  uint16_t len = 0;
  uint16_t id = 0;
  DateRec date;
  uint16_t last = 0;
  uint16_t next = 0;
  uint16_t left = 0;
  uint16_t right = 0;
  Int3 times;
  FixedText<2> pwtype;
  bool offline = false;
  FixedText<8> extra;
};

DirEntry decode_dir_record(const uint8_t* rec);
// The same, into an existing record (the scan's hot path: no temporary).
void decode_dir_record(const uint8_t* rec, DirEntry* out);
void encode_dir_record(const DirEntry& r, uint8_t* rec);

// Walks a .DIR file record by record. Each function returns 0 or a DOS error:
// a record cut short by the end of the file is 100. dir_read_record fills
// the fields the system uses (ACTIVE, NAME, DESCRIP, LEN, DATE, TIMES,
// OFFLINE) and leaves the others of *rec as they were; decode_dir_record
// decodes every field.
struct DirReader {
  DosFile file;
};
DosError dir_open(DirReader& r, const std::string& dos_name);
DosError dir_read_record(DirReader& r, DirEntry* rec);
// Takes the next record in place: *p points at its kDirRecordSize bytes
// and stays valid until the next operation on the file. For the scan, which
// decodes an entry's text fields only when the entry may rank.
inline DosError dir_read_view(DirReader& r, const uint8_t** p) { return r.file.read_view(kDirRecordSize, p); }
// The fields dir_read_record fills, from a record's bytes.
void decode_dir_entry(const uint8_t* rec, DirEntry* out);
inline DosError dir_at_end(DirReader& r, bool* end) { return r.file.at_end(end); }
DosError dir_close(DirReader& r);

}  // namespace zorvane

#endif  // ZORVANE_STATS_DIR_FILE_H_
