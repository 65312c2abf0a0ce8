// The history file: records decoded from bytes, and a history-mode scan
// whose old .DLS is the input (the lookup reads it once per active entry).
#include "fuzz/fuzz_support.h"
#include "stats/area_scan.h"
#include "stats/history.h"
#include "tests/support/board.h"

using namespace zorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + SAVE_RECORD_SIZE <= size; at += SAVE_RECORD_SIZE) {
    SAVE_RECORD r = decode_save_record(data + at);
    fuzz::check(r.NAME.len <= 12, "name longer than its field");
    uint8_t again[SAVE_RECORD_SIZE];
    encode_save_record(r, again);
    SAVE_RECORD s = decode_save_record(again);
    fuzz::check(s.NAME == r.NAME && INT3_TO_LONGINT(s.DLS) == INT3_TO_LONGINT(r.DLS), "round trip");
  }

  fuzz::FakeBoard board;
  static const std::string dir = testkit::dir_bytes({
      {.name = "FILE", .desc = "one", .times = 9},
      {.name = "OTHER.ZIP", .desc = "two", .times = 70000},
      {.name = "GONE", .desc = "three", .times = 3, .active = false},
      {.name = "FILE", .desc = "again", .times = 1},
  });
  board.fake.put_file(std::string(fuzz::kBoard) + "/A/A.DIR", dir);
  const std::string dls = std::string(fuzz::kBoard) + "/A/A.DLS";
  const std::string old = fuzz::bytes(data, size);
  board.fake.put_file(dls, old);
  RUN.ALL_TIME = false;
  RUN.GLOBAL = false;
  int code = fuzz::contained([] { DO_DIR(RUN, "C:\\A\\", "A", "Area A"); });
  std::string after;
  fuzz::check(board.fake.get_file(dls, &after), "the history file is never lost");
  if (code == 0) {
    fuzz::check(after.size() == 3 * SAVE_RECORD_SIZE, "the new history holds every active entry");
    // The literal lookup reads a partial last record only when some active
    // entry matches none of the whole records before it.
    bool file = false, other = false;
    for (size_t at = 0; at + SAVE_RECORD_SIZE <= size; at += SAVE_RECORD_SIZE) {
      SAVE_RECORD r = decode_save_record(data + at);
      file = file || r.NAME.view() == "FILE";
      other = other || r.NAME.view() == "OTHER.ZIP";
    }
    fuzz::check(size % SAVE_RECORD_SIZE == 0 || (file && other), "a partial record read is error 100");
  } else {
    fuzz::check(code == 100, "a damaged history ends with 100");
    fuzz::check(size % SAVE_RECORD_SIZE != 0, "only a partial record ends the scan");
    fuzz::check(after == old, "a failed scan keeps the old history");
  }
  for (const REPORT_ENTRY& e : RUN.GLOBAL_REPORT.NAMES) {
    fuzz::check(INT3_TO_LONGINT(e.DLS) <= 70000, "a count never exceeds its counter");
  }
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
  return 0;
}
