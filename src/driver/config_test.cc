/*
 * Checks that the bytes of a configuration record land in the right fields, and that read_config
 * copes with files of other sizes and with failing operations. The layout tests build a record in
 * memory and hand it straight to decode_config; the ReadConfigTest ones write a file into a
 * temporary folder and go through the whole path of open, size, read and close. Failures are made
 * by swapping in another host for the length of a scope, and they arrive as a thrown RunEnd, whose
 * kind, error number and site are compared.
 */
#include "driver/config.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "tests/support/board.h"
#include "tests/support/fault_host.h"
#include "tests/support/host_wrapper.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using Get = std::function<std::string(const ConfigRecord&)>;

ConfigRecord decode(const std::vector<uint8_t>& b) { return decode_config(b.data(), b.size()); }

// A record whose byte i is a letter that depends on i, so that a text read
// from the wrong place or of the wrong length shows.
std::vector<uint8_t> letter_pattern() {
  std::vector<uint8_t> b(kConfigRecordSize);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>('A' + i % 26);
  return b;
}
// The letters follow the place in the record, not the start of the text: from 40, 7 of them are
// "OPQRSTU", since 40 % 26 is 14.
std::string pattern_chars(size_t from, size_t n) {
  std::string s;
  for (size_t i = from; i < from + n; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

// The name and the path fields, each with a length byte over the letter
// pattern: the text is the letters after that byte, cut to the capacity.
TEST(Config, TextFieldsLandAtTheirOffsets) {
  struct Case {
    const char* what;
    size_t offset;
    uint8_t length_byte;
    // The length after the cut to the field's capacity, so a length byte of 255 in a field of 40
    // wants 40.
    size_t want_len;
    Get get;
  };
  // A length byte above the capacity must not let the text run on into the next field: PROGPATH at
  // 39 with 255 keeps bytes 40 to 79, and TEXTPATH starts at 80.
  const Case cases[] = {
      {"SYSNAME", 0, 30, 30, [](const ConfigRecord& c) { return c.sysname.str(); }},
      {"SYSNAME damaged", 0, 255, 30, [](const ConfigRecord& c) { return c.sysname.str(); }},
      {"PROGPATH", 39, 40, 40, [](const ConfigRecord& c) { return c.progpath.str(); }},
      {"PROGPATH damaged", 39, 255, 40, [](const ConfigRecord& c) { return c.progpath.str(); }},
      {"PROGPATH short", 39, 7, 7, [](const ConfigRecord& c) { return c.progpath.str(); }},
      {"TEXTPATH", 80, 40, 40, [](const ConfigRecord& c) { return c.textpath.str(); }},
      {"DATAPATH", 521, 41, 40, [](const ConfigRecord& c) { return c.datapath.str(); }},
      {"INCPATH", 678, 40, 40, [](const ConfigRecord& c) { return c.incpath.str(); }},
      {"MAILPATH", 760, 255, 40, [](const ConfigRecord& c) { return c.mailpath.str(); }},
      {"CHATPATH", 1363, 40, 40, [](const ConfigRecord& c) { return c.chatpath.str(); }},
      {"ALT_PROG_PATH", 2391, 40, 40, [](const ConfigRecord& c) { return c.alt_prog_path.str(); }},
      // The last field ends with the record: the cut keeps the read inside it.
      {"ALT_PROG_PATH damaged", 2391, 255, 40,
       [](const ConfigRecord& c) { return c.alt_prog_path.str(); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = letter_pattern();
    b[c.offset] = c.length_byte;
    EXPECT_EQ(c.get(decode(b)), pattern_chars(c.offset + 1, c.want_len)) << c.what;
  }
}

// Fields this system carries unread, at offsets inside sub-records and arrays.
TEST(Config, OtherFieldsAtTheirOffsets) {
  // Builds a text field as the record stores it, the length byte first: "RZ" becomes 02 52 5A.
  auto txt = [](const std::string& s) {
    std::vector<uint8_t> v{static_cast<uint8_t>(s.size())};
    v.insert(v.end(), s.begin(), s.end());
    return v;
  };
  // Widening to long keeps the sign the field has, so CURRUSER's FF FF prints 65535 only while the
  // field is unsigned.
  auto num = [](auto v) { return std::to_string(static_cast<long>(v)); };
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
    std::string want;
    Get get;
  };
  // Numbers stand low byte first: EXTRA1's 10 27 01 is 0x012710, or 75536. Offsets written as sums
  // are array start + index * element size + place in the element, so EX[4].RECX is at 848 + 412 +
  // 62 = 1322. Cases that name two neighbours, such as MAINLEVELS[29] at 2247 and FILELEVELS[0] at
  // 2248, fix the end of one array and the start of the next.
  const Case cases[] = {
      {"EXTRA1", 31, {0x10, 0x27, 0x01}, "75536",
       [&](const ConfigRecord& c) { return num(int3_value(c.extra1)); }},
      {"BOOL", 36, {1}, "1", [&](const ConfigRecord& c) { return num(c.bool_field); }},
      {"EXTRA2", 37, {0x34, 0x12}, "4660", [&](const ConfigRecord& c) { return num(c.extra2); }},
      {"CURRUSER", 121, {0xFF, 0xFF}, "65535", [&](const ConfigRecord& c) { return num(c.curruser); }},
      {"LOGTIME", 124, {23, 59}, "23:59",
       [&](const ConfigRecord& c) { return num(c.logtime.hour) + ":" + num(c.logtime.min); }},
      {"LASTON", 270, {90, 12, 31}, "90-12-31",
       [&](const ConfigRecord& c) {
         return num(c.laston.year) + "-" + num(c.laston.month) + "-" + num(c.laston.day);
       }},
      {"COMMAND", 273, txt(std::string(80, 'c')), std::string(80, 'c'),
       [](const ConfigRecord& c) { return c.command.str(); }},
      {"COLORCHART[9]", 617, {7}, "7", [&](const ConfigRecord& c) { return num(c.colorchart[9]); }},
      {"SUBTEXT[23]", 642, {1}, "1", [&](const ConfigRecord& c) { return num(c.subtext[23]); }},
      {"DIRTEXT", 646, txt(std::string(31, 'd')), std::string(31, 'd'),
       [](const ConfigRecord& c) { return c.dirtext.str(); }},
      {"DEFMASK[3] VALMASK[0]", 809, {3, 4}, "3 4",
       [&](const ConfigRecord& c) { return num(c.defmask[3]) + " " + num(c.valmask[0]); }},
      {"EXTRA", 838, txt("1234567"), "1234567", [](const ConfigRecord& c) { return c.extra.str(); }},
      {"EX[0].NAME", 848, txt("ZMODEM"), "ZMODEM", [](const ConfigRecord& c) { return c.ex[0].name.str(); }},
      {"EX[4].RECX", 848 + 4 * 103 + 62, txt("RZ"), "RZ",
       [](const ConfigRecord& c) { return c.ex[4].recx.str(); }},
      {"AUTODOORS[1].DIRECTORY", 1404 + 85 + 41, txt("C:\\DOOR"), "C:\\DOOR",
       [](const ConfigRecord& c) { return c.autodoors[1].directory.str(); }},
      {"AUTODOORS[2].COMM ABORT WP", 1404 + 2 * 85 + 82, {1, 2, 3}, "1 2 3",
       [&](const ConfigRecord& c) {
         const AutoDoor& d = c.autodoors[2];
         return num(d.comm) + " " + num(d.abort) + " " + num(d.wp);
       }},
      {"FNAME", 1659, txt(std::string(55, 'f')), std::string(55, 'f'),
       [](const ConfigRecord& c) { return c.fname.str(); }},
      {"FTIME FSIZE FPS", 1757, {1, 2, 0x00, 0x01, 0xFF, 0x00}, "1:2 256 255",
       [&](const ConfigRecord& c) {
         return num(c.ftime.hour) + ":" + num(c.ftime.min) + " " + num(c.fsize) + " " + num(c.fps);
       }},
      {"EX2[3].XMIT", 1805 + 3 * 103 + 21, txt("SZ"), "SZ",
       [](const ConfigRecord& c) { return c.ex2[3].xmit.str(); }},
      {"FBATCH MAINLEVELS[0]", 2217, {1, 9}, "1 9",
       [&](const ConfigRecord& c) { return num(c.fbatch) + " " + num(c.mainlevels[0]); }},
      {"MAINLEVELS[29] FILELEVELS[0]", 2247, {5, 6}, "5 6",
       [&](const ConfigRecord& c) { return num(c.mainlevels[29]) + " " + num(c.filelevels[0]); }},
      {"EXTRA_1", 2319, txt(std::string(71, 'e')), std::string(71, 'e'),
       [](const ConfigRecord& c) { return c.extra_1.str(); }},
  };
  for (const Case& c : cases) {
    // Zeros everywhere else, so a field read from outside the case's bytes gives 0 or an empty
    // text.
    std::vector<uint8_t> b(kConfigRecordSize, 0);
    std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + static_cast<long>(c.offset));
    EXPECT_EQ(c.get(decode(b)), c.want) << c.what;
  }
}

TEST(Config, VersionIsSixteenBitsLowByteFirst) {
  // 0x01AD has the same low byte as 173, and 0xFFFF is the largest value, so reading one byte
  // alone or a signed number would show.
  const uint16_t versions[] = {173, 174, 176, 177, 0x01AD, 0xFFFF};
  for (uint16_t v : versions) {
    testkit::ConfigSpec cfg;
    cfg.version = v;
    std::string s = testkit::config_bytes(cfg);
    EXPECT_EQ(decode_config(reinterpret_cast<const uint8_t*>(s.data()), s.size()).version, v);
  }
}

// The name, the seven path fields and VERSION, as one line.
std::string used_fields(const ConfigRecord& c) {
  // An empty field keeps its place between the bars, so a record of zeros gives "||||||0||".
  return c.sysname.str() + "|" + c.progpath.str() + "|" + c.textpath.str() + "|" + c.datapath.str() +
         "|" + c.incpath.str() + "|" + c.mailpath.str() + "|" + std::to_string(c.version) + "|" +
         c.chatpath.str() + "|" + c.alt_prog_path.str();
}

class ReadConfigTest : public ::testing::Test {
 protected:
  // read_config joins the directory and the file name without a separator, so the path must end in
  // one.
  void SetUp() override { config_path = dir.path() + "/"; }
  ConfigRecord read() {
    BoardFiles board_files;
    return read_config(config_path, "zorvane", board_files);
  }
  testkit::TempDir dir;
  std::string config_path;
};

TEST_F(ReadConfigTest, FileSizes) {
  testkit::ConfigSpec cfg;
  cfg.sysname = "THE BOARD";
  cfg.progpath = "C:\\SL";
  cfg.textpath = "c:\\sl\\text\\";
  cfg.datapath = "C:\\SL\\DATA";
  cfg.incpath = "C:\\INC";
  cfg.mailpath = "C:\\MAIL";
  cfg.chatpath = "C:\\CHAT";
  cfg.alt_prog_path = "D:\\ALT";
  cfg.version = 177;
  const std::string all =
      "THE BOARD|C:\\SL|c:\\sl\\text\\|C:\\SL\\DATA|C:\\INC|C:\\MAIL|177|C:\\CHAT|D:\\ALT";
  struct Case {
    size_t size;
    std::string want;
  };
  // At 846 bytes MAILPATH is whole, as its text ends at byte 800, while CHATPATH at 1363 and
  // ALT_PROG_PATH at 2391 lie past the end and come out empty, and VERSION comes out 0. An empty
  // file is no failure either: it decodes to zeros and empty texts.
  const Case cases[] = {
      {2432, all},
      {3000, all},  // bytes after the record are 0xFF and ignored
      {846, "THE BOARD|C:\\SL|c:\\sl\\text\\|C:\\SL\\DATA|C:\\INC|C:\\MAIL|0||"},
      {0, "||||||0||"},
  };
  for (const Case& c : cases) {
    cfg.size = c.size < kConfigRecordSize ? c.size : kConfigRecordSize;
    std::string bytes = testkit::config_bytes(cfg);
    // config_bytes is asked for one record at most; for size 3000 the other 568 bytes are added
    // here.
    if (c.size > kConfigRecordSize) bytes.append(c.size - kConfigRecordSize, '\xFF');
    testkit::write_file(dir.at(kConfigName), bytes);
    EXPECT_EQ(used_fields(read()), c.want) << c.size;
  }
}

// A failure while taking the size, reading or closing is fatal at its site;
// a file that holds fewer bytes than its size announced is error 100.
TEST_F(ReadConfigTest, FailuresAreFatal) {
  testkit::write_file(dir.at(kConfigName), testkit::config_bytes({}));
  // The operations of a clean read, in order.
  std::vector<LoggedOp> ops;
  {
    // The probe breaks nothing: the places of its logged operations tell fail_at below which one
    // to fail.
    FaultHost probe(real_host());
    ScopedHost scope(&probe);
    read();
    ops = probe.log();
  }
  struct Case {
    const char* what;
    long op;
    int err;
    int want;
    Site site;
  };
  // The first fstat of a read comes before the size is asked for, so the second is the one that
  // fails at kConfigSize. EIO becomes DOS error 162 at all three sites.
  const Case cases[] = {
      {"size", testkit::nth_op(ops, HostOp::kFstat, 2), EIO, 162, Site::kConfigSize},
      {"read", testkit::nth_op(ops, HostOp::kRead, 1), EIO, 162, Site::kConfigRead},
      {"close", testkit::nth_op(ops, HostOp::kClose, 1), EIO, 162, Site::kConfigClose},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.op, 0) << c.what;
    // Each case starts with a new host, so its operations are counted from the beginning, as in
    // the probe's log.
    FaultHost fh(real_host());
    ScopedHost scope(&fh);
    fh.fail_at(c.op, c.err);
    try {
      read();
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.kind, RunEnd::Kind::kFatal) << c.what;
      EXPECT_EQ(e.error.number, c.want) << c.what;
      // A fatal end uses the error number as the exit code.
      EXPECT_EQ(e.exit_code, c.want) << c.what;
      EXPECT_EQ(e.site, c.site) << c.what;
    }
  }

  // The size says 2432 bytes but the file ends after 846.
  struct ShrunkHost : HostWrapper {
    using HostWrapper::HostWrapper;
    int fstat(int fd, HostStat* st) override {
      int e = HostWrapper::fstat(fd, st);
      // Only the size is changed, so read_config asks for 2432 bytes and the read comes up 1586
      // short.
      if (e == 0 && !st->is_dir) st->size = kConfigRecordSize;
      return e;
    }
  };
  testkit::ConfigSpec short_spec;
  short_spec.size = 846;
  testkit::write_file(dir.at(kConfigName), testkit::config_bytes(short_spec));
  ShrunkHost shrunk(real_host());
  ScopedHost scope(&shrunk);
  try {
    read();
    ADD_FAILURE() << "short file: no failure";
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.kind, RunEnd::Kind::kFatal);
    EXPECT_EQ(e.error.number, 100);
    EXPECT_EQ(e.site, Site::kConfigRead);
  }
}

}  // namespace
}  // namespace zorvane
