// The area directory file: every record decoded from bytes, the file walked
// record by record, and a history-mode scan of an area whose .DIR is the input.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "stats/area_scan.h"
#include "stats/dir_file.h"

using namespace zorvane;

namespace {

void check_record(const uint8_t* rec) {
  DIR_TYPE r = decode_dir_record(rec);
  fuzz::check(r.NAME.len <= 12 && r.DESCRIP.len <= 40 && r.PWTYPE.len <= 2 && r.EXTRA.len <= 8,
              "text longer than its field");
  // Encoding a decoded record and decoding it again changes nothing.
  uint8_t again[DIR_RECORD_SIZE];
  encode_dir_record(r, again);
  DIR_TYPE s = decode_dir_record(again);
  fuzz::check(s.NAME == r.NAME && s.DESCRIP == r.DESCRIP && s.PWTYPE == r.PWTYPE && s.EXTRA == r.EXTRA,
              "text fields survive a round trip");
  fuzz::check(s.ACTIVE == r.ACTIVE && s.LEN == r.LEN && s.ID == r.ID && s.OFFLINE == r.OFFLINE &&
                  INT3_TO_LONGINT(s.TIMES) == INT3_TO_LONGINT(r.TIMES) && s.DATE.YEAR == r.DATE.YEAR &&
                  s.DATE.MONTH == r.DATE.MONTH && s.DATE.DAY == r.DATE.DAY,
              "entry fields survive a round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + DIR_RECORD_SIZE <= size; at += DIR_RECORD_SIZE) check_record(data + at);

  fuzz::FakeBoard board;
  const std::string dir = std::string(fuzz::kBoard) + "/A/A.DIR";
  board.fake.put_file(dir, fuzz::bytes(data, size));

  // Walking the file: a header, then whole records; anything cut short is 100.
  {
    DirReader r;
    fuzz::check(dir_open(r, "C:\\A\\A.DIR") == kDosOk, "open");
    DIR_TYPE rec;
    DosError e = dir_read_record(r, &rec);
    size_t records = !e ? 1 : 0;
    bool end = false;
    while (!e) {
      e = dir_at_end(r, &end);
      if (e || end) break;
      e = dir_read_record(r, &rec);
      if (!e) ++records;
    }
    DosError expect = size % DIR_RECORD_SIZE != 0 || size == 0 ? kDosReadPastEnd : kDosOk;
    fuzz::check(e == expect, "a partial record is error 100, whole records read cleanly");
    fuzz::check(records == size / DIR_RECORD_SIZE, "every whole record is read once");
    fuzz::check(dir_close(r) == kDosOk, "close");
  }

  // A history-mode scan with per-area report over this .DIR.
  const std::string dls = std::string(fuzz::kBoard) + "/A/A.DLS";
  const std::string old_history("\x04" "FILE" "\0\0\0\0\0\0\0\0" "\x05\x00\x00", 16);
  board.fake.put_file(dls, old_history);
  RUN.ALL_TIME = false;
  RUN.GLOBAL = false;
  int code = fuzz::contained([] { DO_DIR(RUN, "C:\\A", "A", "Area A"); });
  std::string after;
  bool have = board.fake.get_file(dls, &after);
  fuzz::check(have, "the history file is never lost");
  fuzz::check(after == old_history || after.size() % 16 == 0, "the history file is old or whole");
  if (code != 0) fuzz::check(after == old_history, "a failed scan keeps the old history");
  fuzz::check(code == 0 || code == 100, "a damaged .DIR ends with 0 or 100");
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
  return 0;
}
