// The history file: records decoded from bytes, and a history-mode scan
// whose old .DLS is the input, against the literal lookup: for each active
// entry in order, the first whole record of its name read front to back,
// and error 100 once such a read reaches an incomplete last record. The
// scan is made twice, with the history file's records indexed and (for an
// input of more records than the .DIR's 7) with the area's names indexed
// instead, so that inputs fall on both sides of the switch between them.
#include <algorithm>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "stats/area_scan.h"
#include "stats/history.h"
#include "stats/history_index.h"
#include "tests/support/board.h"

using namespace zorvane;

namespace {

constexpr uint32_t kTimes = 0xFFFFFF;  // every entry's counter: its count shows the counter it was measured against

// Six entries, an inactive one and repeated names among them.
const std::vector<testkit::FileSpec>& files() {
  static const std::vector<testkit::FileSpec> f = {
      {.name = "FILE", .desc = "one", .times = kTimes},
      {.name = "OTHER.ZIP", .desc = "two", .times = kTimes},
      {.name = "GONE", .desc = "three", .times = kTimes, .active = false},
      {.name = "FILE", .desc = "again", .times = kTimes},
      {.name = "LONGERNAME.Z", .desc = "twelve", .times = kTimes},
      {.name = "A", .desc = "short", .times = kTimes},
  };
  return f;
}

struct Literal {
  bool fails = false;  // some active entry's read reaches the incomplete last record
  std::vector<std::pair<std::string, int32_t>> ranked;
};

// The lookups of the scan read front to back, and the ranking they give:
// highest count first, the entry met first first among equals, none of 0.
Literal literal(const uint8_t* data, size_t size) {
  Literal want;
  for (const testkit::FileSpec& f : files()) {
    if (!f.active) continue;
    int32_t count = static_cast<int32_t>(f.times);
    bool found = false;
    for (size_t at = 0; at + kSaveRecordSize <= size && !found; at += kSaveRecordSize) {
      SaveRecord r = decode_save_record(data + at);
      if (r.name.view() == f.name) {
        found = true;
        count = std::max<int32_t>(0, count - int3_value(r.dls));
      }
    }
    if (!found && size % kSaveRecordSize != 0) {
      want.fails = true;
      return want;
    }
    if (count > 0) want.ranked.emplace_back(f.name, count);
  }
  std::stable_sort(want.ranked.begin(), want.ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return want;
}

void scan_against_literal(const uint8_t* data, size_t size, uint64_t indexed_always) {
  fuzz::FakeBoard board;
  static const std::string dir = testkit::dir_bytes(files());
  board.fake.put_file(std::string(fuzz::kBoard) + "/A/A.DIR", dir);
  const std::string dls = std::string(fuzz::kBoard) + "/A/A.DLS";
  const std::string old = fuzz::bytes(data, size);
  board.fake.put_file(dls, old);
  ScanSettings settings;
  settings.all_time = false;
  settings.area_tables = true;
  settings.history_indexed_always = indexed_always;
  RankingTable global;
  int code = fuzz::contained([&] {
    fuzz::ScanRun run(settings);
    run.area(AreaDef{"C:\\A\\", "A", "Area A"});
    global = run.scan.global_result().table;
  });
  const Literal want = literal(data, size);
  std::string after;
  fuzz::check(board.fake.get_file(dls, &after), "the history file is never lost");
  if (code == 0) {
    fuzz::check(!want.fails, "a lookup that reads the incomplete record ends with 100");
    fuzz::check(after.size() == 5 * kSaveRecordSize, "the new history holds every active entry");
    std::vector<std::pair<std::string, int32_t>> got;
    for (int i = 0; i < global.num; ++i) {
      got.emplace_back(global.names[i].name.str(), int3_value(global.names[i].dls));
    }
    fuzz::check(got == want.ranked, "every count is the one the literal lookup gives");
  } else {
    fuzz::check(code == 100, "a damaged history ends with 100");
    fuzz::check(want.fails, "only a lookup that reads the incomplete record ends the scan");
    fuzz::check(after == old, "a failed scan keeps the old history");
  }
  fuzz::check(board.fake.open_count() == 0, "no descriptor left open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + kSaveRecordSize <= size; at += kSaveRecordSize) {
    SaveRecord r = decode_save_record(data + at);
    fuzz::check(r.name.len <= 12, "name longer than its field");
    uint8_t again[kSaveRecordSize];
    encode_save_record(r, again);
    SaveRecord s = decode_save_record(again);
    fuzz::check(s.name == r.name && int3_value(s.dls) == int3_value(r.dls), "round trip");
  }
  // The history file's records indexed, whatever its size; then whichever
  // file has fewer records is indexed (the names for more than 7 records).
  scan_against_literal(data, size, kHistoryIndexedAlways);
  scan_against_literal(data, size, 0);
  return 0;
}
