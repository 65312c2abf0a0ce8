#include "dos/dos_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>
#include <vector>

#include "dos/text_file.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

TEST(DosFile, DirectoryCannotBeOpenedAsAFile) {
  testkit::TempDir dir;
  testkit::make_dirs(dir.at("CONFIG.BBS"));
  DosFile f;
  EXPECT_EQ(f.open_read(dir.at("CONFIG.BBS")), DosError{5});
  EXPECT_FALSE(f.is_open());
}

TEST(DosFile, ExactReadsAndShortReads) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("r.bin"), std::string(100000, 'a') + "xyz");
  DosFile f;
  ASSERT_EQ(f.open_read(dir.at("r.bin")), kDosOk);
  std::string buf(100000, '\0');
  EXPECT_EQ(f.read(buf.data(), buf.size()), kDosOk);
  bool eof = true;
  EXPECT_EQ(f.at_end(&eof), kDosOk);
  EXPECT_FALSE(eof);
  char rest[4];
  EXPECT_EQ(f.read(rest, 4), DosError{100});
  EXPECT_EQ(f.at_end(&eof), kDosOk);
  EXPECT_TRUE(eof);
  EXPECT_EQ(f.seek(100001), kDosOk);
  EXPECT_EQ(f.read(rest, 2), kDosOk);
  EXPECT_EQ(std::string(rest, 2), "yz");
  EXPECT_EQ(f.close(), kDosOk);
}

// 86-byte records do not divide the 64 KiB block, so some straddle two
// blocks; each must still come out whole, in order, mixed with plain reads.
TEST(DosFile, InPlaceReadsAcrossBlocksAndAtTheEnd) {
  testkit::TempDir dir;
  const size_t kRec = 86, kCount = 3000;
  std::string bytes;
  for (size_t i = 0; i < kCount; ++i) {
    std::string rec(kRec, static_cast<char>('A' + i % 26));
    rec[0] = static_cast<char>(i & 0xFF);
    rec[1] = static_cast<char>(i >> 8);
    bytes += rec;
  }
  testkit::write_file(dir.at("a.dir"), bytes + "cut");
  DosFile f;
  ASSERT_EQ(f.open_read(dir.at("a.dir")), kDosOk);
  for (size_t i = 0; i < kCount; ++i) {
    const uint8_t* p = nullptr;
    if (i % 7 == 3) {
      uint8_t rec[kRec];
      ASSERT_EQ(f.read(rec, kRec), kDosOk) << i;
      p = rec;
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(p), kRec), bytes.substr(i * kRec, kRec)) << i;
    } else {
      ASSERT_EQ(f.read_view(kRec, &p), kDosOk) << i;
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(p), kRec), bytes.substr(i * kRec, kRec)) << i;
    }
    bool eof = true;
    ASSERT_EQ(f.at_end(&eof), kDosOk);
    ASSERT_FALSE(eof);
  }
  const uint8_t* p = nullptr;
  EXPECT_EQ(f.read_view(kRec, &p), DosError{100});
  bool eof = false;
  EXPECT_EQ(f.at_end(&eof), kDosOk);
  EXPECT_TRUE(eof);
  // A seek after in-place reads starts afresh at the offset asked for.
  ASSERT_EQ(f.seek(1000 * kRec), kDosOk);
  ASSERT_EQ(f.read_view(kRec, &p), kDosOk);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), kRec), bytes.substr(1000 * kRec, kRec));
  EXPECT_EQ(f.close(), kDosOk);
}

// The size an open found: kept as it was when the file grows later, and
// nothing from an earlier file once another open fails or a file is created.
TEST(DosFile, OpenedSizeIsTheSizeAtTheOpen) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("a.dls"), std::string(48, 'x'));
  DosFile f;
  EXPECT_EQ(f.opened_size(), 0u);
  ASSERT_EQ(f.open_read(dir.at("a.dls")), kDosOk);
  EXPECT_EQ(f.opened_size(), 48u);
  testkit::write_file(dir.at("a.dls"), std::string(64, 'y'));
  EXPECT_EQ(f.opened_size(), 48u);
  EXPECT_EQ(f.open_read(dir.at("missing.dls")), DosError{2});
  EXPECT_EQ(f.opened_size(), 0u);
  ASSERT_EQ(f.open_read(dir.at("a.dls")), kDosOk);
  EXPECT_EQ(f.opened_size(), 64u);
  ASSERT_EQ(f.create(dir.at("b.$$$")), kDosOk);
  EXPECT_EQ(f.opened_size(), 0u);
  EXPECT_EQ(f.close(), kDosOk);
}

TEST(DosFile, BufferedWritesReachTheFile) {
  testkit::TempDir dir;
  DosFile f;
  ASSERT_EQ(f.create(dir.at("out.$$$"), true), kDosOk);
  std::string rec(16, 'r');
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(f.write(rec.data(), rec.size()), kDosOk);
  EXPECT_EQ(f.sync(), kDosOk);
  EXPECT_EQ(f.close(), kDosOk);
  EXPECT_EQ(testkit::read_file(dir.at("out.$$$")).size(), 160000u);
}

TEST(DosFile, HostErrorsBecomeDosNumbers) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("a"), "abc");
  struct Case {
    int err;
    DosError want;
  };
  const Case cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EISDIR, 5},
                        {EROFS, 150}, {ENXIO, 152}, {EIO, 162}, {ENOMEM, 203}};
  long open_op = 0;
  {
    FaultHost probe(real_host());
    ScopedHost scope(&probe);
    DosFile f;
    ASSERT_EQ(f.open_read(dir.at("a")), kDosOk);
    open_op = testkit::nth_op(probe.log(), HostOp::kOpenRead);
  }
  ASSERT_GT(open_op, 0);
  for (const Case& c : cases) {
    FaultHost fh(real_host());
    ScopedHost scope(&fh);
    fh.fail_at(open_op, c.err);
    DosFile f;
    EXPECT_EQ(f.open_read(dir.at("a")), c.want) << c.err;
  }
  FaultHost fh(real_host());
  ScopedHost scope(&fh);
  DosFile f;
  ASSERT_EQ(f.create(dir.at("b")), kDosOk);
  fh.fail_at(fh.operations() + 1, EPIPE);
  EXPECT_EQ(f.write("x", 1), DosError{101});
}

TEST(TextFile, LineEndsCtrlZAndLongLines) {
  testkit::TempDir dir;
  std::string long_line(300, 'L');
  testkit::write_file(dir.at("t.def"),
                      "one\r\ntwo\rthree\nfour\n\r" + long_line + "\r\nlast\x1Ahidden\r\n");
  DosFile f;
  ASSERT_EQ(f.open_read(dir.at("t.def")), kDosOk);
  std::vector<std::string> lines;
  for (;;) {
    bool eof = false;
    ASSERT_EQ(text_eof(f, &eof), kDosOk);
    if (eof) break;
    std::string line;
    ASSERT_EQ(text_read_line(f, &line), kDosOk);
    lines.push_back(line);
  }
  std::vector<std::string> want = {"one", "two", "three", "four", "", std::string(255, 'L'), "last"};
  EXPECT_EQ(lines, want);
}

// A file written whole over one in another case replaces that one, which
// keeps its name (on Linux the resolver finds it; on Windows the host keeps it).
TEST(DosFile, WholeFileOverAnotherCaseKeepsTheEntrysName) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("Area.Rpt"), "old");
  DosFile f;
  ASSERT_EQ(f.create_whole(dir.at("AREA.RPT")), kDosOk);
  ASSERT_EQ(f.write("new", 3), kDosOk);
  ASSERT_EQ(f.close(), kDosOk);
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{"Area.Rpt"});
  EXPECT_EQ(testkit::read_file(dir.at("Area.Rpt")), "new");
}

// Moving a file hands over its descriptor and its unpublished temporary:
// the moved-from file closes and removes nothing, and a file moved over
// another lets go of that one first, as discard() does.
TEST(DosFile, MovesHandOverTheOpenFileAndItsTemporary) {
  FakeHost fake;
  fake.put_file("/board/OLD.TXT", "old");
  fake.put_file("/board/A.DIR", "records");
  FaultHost fh(fake);
  ScopedHost scope(&fh);
  DosFile moved;
  {
    DosFile f;
    ASSERT_EQ(f.create_whole("/board/OLD.TXT"), kDosOk);
    ASSERT_EQ(f.write("new", 3), kDosOk);
    const long before = fh.operations();
    moved = std::move(f);
    DosFile again(std::move(moved));
    moved = std::move(again);
    EXPECT_EQ(fh.operations(), before);  // the moves and the moved-from files' ends touch nothing
    EXPECT_FALSE(f.is_open());
  }
  EXPECT_TRUE(moved.is_open());
  // Its temporary: the name, the process number and a random part.
  const std::vector<std::string> names = fake.names("/board");
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "A.DIR");
  EXPECT_EQ(names[1], "OLD.TXT");
  const std::string mark = "OLD.TXT.~zorvane.4242.";
  EXPECT_TRUE(names[2].starts_with(mark) && names[2].size() == mark.size() + 16 &&
              names[2].find_first_not_of("0123456789abcdef", mark.size()) == std::string::npos)
      << names[2];

  DosFile reader;
  ASSERT_EQ(reader.open_read("/board/A.DIR"), kDosOk);
  moved = std::move(reader);  // the unpublished file is closed and its temporary removed
  EXPECT_EQ(fake.names("/board"), (std::vector<std::string>{"A.DIR", "OLD.TXT"}));
  EXPECT_EQ(fake.open_count(), 1u);
  char buf[7];
  ASSERT_EQ(moved.read(buf, sizeof buf), kDosOk);
  EXPECT_EQ(std::string(buf, sizeof buf), "records");
  EXPECT_EQ(moved.close(), kDosOk);
  std::string old;
  ASSERT_TRUE(fake.get_file("/board/OLD.TXT", &old));
  EXPECT_EQ(old, "old");
  EXPECT_EQ(fake.open_count(), 0u);
}

#ifndef _WIN32  // a fifo; left out of the Windows tests
TEST(DosFile, OnlyRegularFilesOpenForReading) {
  testkit::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.at("UPLOADS.DIR").c_str(), 0644), 0);
  DosFile f;
  EXPECT_EQ(f.open_read(dir.at("UPLOADS.DIR")), DosError{5});  // and does not wait for a writer
  EXPECT_FALSE(f.is_open());
}

#endif  // _WIN32

}  // namespace
}  // namespace zorvane
