// The area directory file: every record decoded from bytes, the file walked
// record by record, and a history-mode scan of an area whose .DIR is the input.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "stats/area_scan.h"
#include "stats/dir_file.h"

using namespace zorvane;

namespace {

void check_record(const uint8_t* rec) {
  DirEntry r = decode_dir_record(rec);
  fuzz::check(r.name.len <= 12 && r.descrip.len <= 40 && r.pwtype.len <= 2 && r.extra.len <= 8,
              "text longer than its field");
  // Encoding a decoded record and decoding it again changes nothing.
  uint8_t again[kDirRecordSize];
  encode_dir_record(r, again);
  DirEntry s = decode_dir_record(again);
  fuzz::check(s.name == r.name && s.descrip == r.descrip && s.pwtype == r.pwtype && s.extra == r.extra,
              "text fields survive a round trip");
  fuzz::check(s.active == r.active && s.len == r.len && s.id == r.id && s.offline == r.offline &&
                  int3_value(s.times) == int3_value(r.times) && s.date.year == r.date.year &&
                  s.date.month == r.date.month && s.date.day == r.date.day,
              "entry fields survive a round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + kDirRecordSize <= size; at += kDirRecordSize) check_record(data + at);

  fuzz::FakeBoard board;
  const std::string dir = std::string(fuzz::kBoard) + "/A/A.DIR";
  board.fake.put_file(dir, fuzz::bytes(data, size));

  // Walking the file: a header, then whole records; anything cut short is 100.
  {
    DirReader r;
    fuzz::check(dir_open(r, "C:\\A\\A.DIR") == kDosOk, "open");
    DirEntry rec;
    DosError e = dir_read_record(r, &rec);
    size_t records = !e ? 1 : 0;
    bool end = false;
    while (!e) {
      e = dir_at_end(r, &end);
      if (e || end) break;
      e = dir_read_record(r, &rec);
      if (!e) ++records;
    }
    DosError expect = size % kDirRecordSize != 0 || size == 0 ? kDosReadPastEnd : kDosOk;
    fuzz::check(e == expect, "a partial record is error 100, whole records read cleanly");
    fuzz::check(records == size / kDirRecordSize, "every whole record is read once");
    fuzz::check(dir_close(r) == kDosOk, "close");
  }

  // A history-mode scan with per-area report over this .DIR.
  const std::string dls = std::string(fuzz::kBoard) + "/A/A.DLS";
  const std::string old_history("\x04" "FILE" "\0\0\0\0\0\0\0\0" "\x05\x00\x00", 16);
  board.fake.put_file(dls, old_history);
  ScanSettings settings;
  settings.all_time = false;
  settings.area_tables = true;
  int code = fuzz::contained([&] {
    fuzz::ScanRun run(settings);
    run.area(AreaDef{"C:\\A", "A", "Area A"});
  });
  std::string after;
  bool have = board.fake.get_file(dls, &after);
  fuzz::check(have, "the history file is never lost");
  fuzz::check(after == old_history || after.size() % 16 == 0, "the history file is old or whole");
  if (code != 0) fuzz::check(after == old_history, "a failed scan keeps the old history");
  fuzz::check(code == 0 || code == 100, "a damaged .DIR ends with 0 or 100");
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
  return 0;
}
