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
inline constexpr size_t ACTIVE = 0;
// Header layout
inline constexpr size_t DATAROOT = 1;
inline constexpr size_t DATEROOT = 3;
inline constexpr size_t FREEROOT = 5;
inline constexpr size_t FILES = 7;
// Entry layout
inline constexpr size_t NAME = 1;      // text of capacity 12: 13 bytes
inline constexpr size_t DESCRIP = 14;  // text of capacity 40: 41 bytes
inline constexpr size_t LEN = 55;
inline constexpr size_t ID = 57;
inline constexpr size_t DATE = 59;     // YEAR, MONTH, DAY
inline constexpr size_t LAST = 62;
inline constexpr size_t NEXT = 64;
inline constexpr size_t LEFT = 66;
inline constexpr size_t RIGHT = 68;
inline constexpr size_t TIMES = 70;    // INT3
inline constexpr size_t PWTYPE = 73;   // text of capacity 2: 3 bytes
inline constexpr size_t OFFLINE = 76;
inline constexpr size_t EXTRA = 77;    // text of capacity 8: 9 bytes
inline constexpr size_t END = 86;
}  // namespace dir_offset

inline constexpr size_t DIR_RECORD_SIZE = 86;
static_assert(dir_offset::END == DIR_RECORD_SIZE);

// One record of the file; the header fields and the entry fields share bytes,
// so both layouts are decoded from every record.
struct DIR_TYPE {
  bool ACTIVE = false;
  // Header layout
  uint16_t DATAROOT = 0;
  uint16_t DATEROOT = 0;
  uint16_t FREEROOT = 0;
  uint16_t FILES = 0;
  // Entry layout
  FixedText<12> NAME;
  FixedText<40> DESCRIP;
  uint16_t LEN = 0;
  uint16_t ID = 0;
  DATEREC DATE;
  uint16_t LAST = 0;
  uint16_t NEXT = 0;
  uint16_t LEFT = 0;
  uint16_t RIGHT = 0;
  INT3 TIMES;
  FixedText<2> PWTYPE;
  bool OFFLINE = false;
  FixedText<8> EXTRA;
};

DIR_TYPE decode_dir_record(const uint8_t* rec);
// The same, into an existing record (the scan's hot path: no temporary).
void decode_dir_record(const uint8_t* rec, DIR_TYPE* out);
void encode_dir_record(const DIR_TYPE& r, uint8_t* rec);

// Walks a .DIR file record by record. Each function returns 0 or a DOS error:
// a record cut short by the end of the file is 100. dir_read_record fills
// the fields the system uses (ACTIVE, NAME, DESCRIP, LEN, DATE, TIMES,
// OFFLINE) and leaves the others of *rec as they were; decode_dir_record
// decodes every field.
struct DirReader {
  DosFile file;
};
DosError dir_open(DirReader& r, const std::string& dos_name);
DosError dir_read_record(DirReader& r, DIR_TYPE* rec);
// Takes the next record in place: *p points at its DIR_RECORD_SIZE bytes
// and stays valid until the next operation on the file. For the scan, which
// decodes an entry's text fields only when the entry may rank.
inline DosError dir_read_view(DirReader& r, const uint8_t** p) { return r.file.read_view(DIR_RECORD_SIZE, p); }
// The fields dir_read_record fills, from a record's bytes.
void decode_dir_entry(const uint8_t* rec, DIR_TYPE* out);
inline DosError dir_at_end(DirReader& r, bool* end) { return r.file.at_end(end); }
DosError dir_close(DirReader& r);

}  // namespace zorvane

#endif  // ZORVANE_STATS_DIR_FILE_H_
