#include "stats/dir_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

// One .DIR file walked as the area scan walks it: the header record, then
// entry records until the end of the file.
struct Walk {
  DosError error;
  std::vector<DirEntry> entries;
};
Walk walk(const std::string& bytes) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("AREA.DIR"), bytes);
  Walk w;
  DirReader r;
  if ((w.error = dir_open(r, dir.at("AREA.DIR")))) return w;
  DirEntry rec;
  w.error = dir_read_record(r, &rec);
  while (!w.error) {
    bool end = false;
    if ((w.error = dir_at_end(r, &end)) || end) break;
    if ((w.error = dir_read_record(r, &rec))) break;
    w.entries.push_back(rec);
  }
  DosError e = dir_close(r);
  if (!w.error) w.error = e;
  return w;
}

// An 86-byte record of zeros with the given bytes at their offsets.
std::string record(const std::vector<std::pair<size_t, std::string>>& patches) {
  std::string r(86, '\0');
  for (const auto& [at, bytes] : patches) r.replace(at, bytes.size(), bytes);
  return r;
}

TEST(DirFile, HeaderOnlyYieldsNoEntries) {
  Walk w = walk(testkit::dir_bytes({}));
  EXPECT_EQ(w.error, kDosOk);
  EXPECT_TRUE(w.entries.empty());
}

TEST(DirFile, EntryFieldsAtTheirOffsetsInFileOrder) {
  // The header claims 5 files and looks active; neither matters to the walk.
  std::string file = record({{0, "\x01"}, {7, std::string("\x05\x00", 2)}});
  file += record({{0, "\xFF"},
                  {1, "\x07" "FOO.ZIP"},
                  {14, "\x06" "A file"},
                  {55, std::string("\x64\x00", 2)},  // LEN 100: 12.5 kilobytes
                  {59, "\x5A\x0C\x1F"},
                  {70, std::string("\x10\x27\x00", 3)},
                  {76, "\x01"}});
  file += record({{0, std::string(1, '\0')}, {1, "\x03" "OLD"}, {70, "\xFF\xFF\xFF"}});
  file += record({{0, "\x01"}, {1, "\x03" "BIG"}, {70, "\xFF\xFF\xFF"}});
  Walk w = walk(file);
  ASSERT_EQ(w.error, kDosOk);
  ASSERT_EQ(w.entries.size(), 3u);

  const DirEntry& a = w.entries[0];
  EXPECT_TRUE(a.active);
  EXPECT_EQ(a.name.str(), "FOO.ZIP");
  EXPECT_EQ(a.descrip.str(), "A file");
  EXPECT_EQ(a.len, 100);
  EXPECT_EQ(a.date.year, 90);
  EXPECT_EQ(a.date.month, 12);
  EXPECT_EQ(a.date.day, 31);
  EXPECT_EQ(int3_value(a.times), 10000);
  EXPECT_TRUE(a.offline);

  struct Want {
    const char* name;
    bool active;
    int32_t times;
  };
  const Want want[] = {{"FOO.ZIP", true, 10000}, {"OLD", false, 16777215}, {"BIG", true, 16777215}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(w.entries[i].name.str(), want[i].name);
    EXPECT_EQ(w.entries[i].active, want[i].active) << want[i].name;
    EXPECT_EQ(int3_value(w.entries[i].times), want[i].times) << want[i].name;
  }
}

// A length byte of 255 takes the field's capacity from the field's own bytes
// and nothing beyond; the record is exactly 86 bytes so a read past it shows
// under the address sanitizer.
TEST(DirFile, DamagedLengthBytesAreCut) {
  struct Case {
    const char* what;
    size_t offset;
    size_t capacity;
    std::string (*get)(const DirEntry&);
  };
  const Case cases[] = {
      {"NAME", 1, 12, [](const DirEntry& r) { return r.name.str(); }},
      {"DESCRIP", 14, 40, [](const DirEntry& r) { return r.descrip.str(); }},
      {"PWTYPE", 73, 2, [](const DirEntry& r) { return r.pwtype.str(); }},
      {"EXTRA", 77, 8, [](const DirEntry& r) { return r.extra.str(); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rec(kDirRecordSize);
    for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>('a' + i % 26);
    rec[c.offset] = 255;
    std::string want;
    for (size_t i = c.offset + 1; i <= c.offset + c.capacity; ++i) want += static_cast<char>('a' + i % 26);
    EXPECT_EQ(c.get(decode_dir_record(rec.data())), want) << c.what;
  }
  // A damaged NAME leaves DESCRIP as its own length byte says.
  Walk w = walk(testkit::dir_bytes({}) + record({{0, "\x01"}, {1, std::string(13, '\xFF')}, {14, "\x02" "ok"}}));
  ASSERT_EQ(w.entries.size(), 1u);
  EXPECT_EQ(w.entries[0].name.str(), std::string(12, '\xFF'));
  EXPECT_EQ(w.entries[0].descrip.str(), "ok");
}

// A file that ends inside a record, the header included, is error 100 at
// the record that is cut short; whole records read cleanly.
TEST(DirFile, IncompleteRecordIsError100) {
  const std::string two = testkit::dir_bytes({{"A.ZIP", "a", 1}, {"B.ZIP", "b", 2}});
  struct Case {
    const char* what;
    std::string bytes;
    DosError want_error;
    size_t want_entries;
  };
  const Case cases[] = {
      {"empty file", "", 100, 0},
      {"shorter than the header", std::string(50, '\0'), 100, 0},
      {"header and two entries", two, 0, 2},
      {"last record cut", two.substr(0, 86 * 3 - 40), 100, 1},
      {"one byte of a record", two.substr(0, 86 * 2 + 1), 100, 1},
  };
  for (const Case& c : cases) {
    Walk w = walk(c.bytes);
    EXPECT_EQ(w.error, c.want_error) << c.what;
    EXPECT_EQ(w.entries.size(), c.want_entries) << c.what;
  }
}

}  // namespace
}  // namespace zorvane
