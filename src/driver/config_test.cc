#include "driver/config.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "driver/run_state.h"
#include "tests/support/board.h"
#include "tests/support/fault_host.h"
#include "tests/support/host_wrapper.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using Get = std::function<std::string(const CONFIG_TYPE&)>;

CONFIG_TYPE decode(const std::vector<uint8_t>& b) { return decode_config(b.data(), b.size()); }

// A record whose byte i is a letter that depends on i, so that a text read
// from the wrong place or of the wrong length shows.
std::vector<uint8_t> letter_pattern() {
  std::vector<uint8_t> b(CONFIG_SIZE);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>('A' + i % 26);
  return b;
}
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
    size_t want_len;
    Get get;
  };
  const Case cases[] = {
      {"SYSNAME", 0, 30, 30, [](const CONFIG_TYPE& c) { return c.SYSNAME.str(); }},
      {"SYSNAME damaged", 0, 255, 30, [](const CONFIG_TYPE& c) { return c.SYSNAME.str(); }},
      {"PROGPATH", 39, 40, 40, [](const CONFIG_TYPE& c) { return c.PROGPATH.str(); }},
      {"PROGPATH damaged", 39, 255, 40, [](const CONFIG_TYPE& c) { return c.PROGPATH.str(); }},
      {"PROGPATH short", 39, 7, 7, [](const CONFIG_TYPE& c) { return c.PROGPATH.str(); }},
      {"TEXTPATH", 80, 40, 40, [](const CONFIG_TYPE& c) { return c.TEXTPATH.str(); }},
      {"DATAPATH", 521, 41, 40, [](const CONFIG_TYPE& c) { return c.DATAPATH.str(); }},
      {"INCPATH", 678, 40, 40, [](const CONFIG_TYPE& c) { return c.INCPATH.str(); }},
      {"MAILPATH", 760, 255, 40, [](const CONFIG_TYPE& c) { return c.MAILPATH.str(); }},
      {"CHATPATH", 1363, 40, 40, [](const CONFIG_TYPE& c) { return c.CHATPATH.str(); }},
      {"ALT_PROG_PATH", 2391, 40, 40, [](const CONFIG_TYPE& c) { return c.ALT_PROG_PATH.str(); }},
      // The last field ends with the record: the cut keeps the read inside it.
      {"ALT_PROG_PATH damaged", 2391, 255, 40,
       [](const CONFIG_TYPE& c) { return c.ALT_PROG_PATH.str(); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = letter_pattern();
    b[c.offset] = c.length_byte;
    EXPECT_EQ(c.get(decode(b)), pattern_chars(c.offset + 1, c.want_len)) << c.what;
  }
}

// Fields this system carries unread, at offsets inside sub-records and arrays.
TEST(Config, OtherFieldsAtTheirOffsets) {
  auto txt = [](const std::string& s) {
    std::vector<uint8_t> v{static_cast<uint8_t>(s.size())};
    v.insert(v.end(), s.begin(), s.end());
    return v;
  };
  auto num = [](auto v) { return std::to_string(static_cast<long>(v)); };
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
    std::string want;
    Get get;
  };
  const Case cases[] = {
      {"EXTRA1", 31, {0x10, 0x27, 0x01}, "75536",
       [&](const CONFIG_TYPE& c) { return num(INT3_TO_LONGINT(c.EXTRA1)); }},
      {"BOOL", 36, {1}, "1", [&](const CONFIG_TYPE& c) { return num(c.BOOL); }},
      {"EXTRA2", 37, {0x34, 0x12}, "4660", [&](const CONFIG_TYPE& c) { return num(c.EXTRA2); }},
      {"CURRUSER", 121, {0xFF, 0xFF}, "65535", [&](const CONFIG_TYPE& c) { return num(c.CURRUSER); }},
      {"LOGTIME", 124, {23, 59}, "23:59",
       [&](const CONFIG_TYPE& c) { return num(c.LOGTIME.HOUR) + ":" + num(c.LOGTIME.MIN); }},
      {"LASTON", 270, {90, 12, 31}, "90-12-31",
       [&](const CONFIG_TYPE& c) {
         return num(c.LASTON.YEAR) + "-" + num(c.LASTON.MONTH) + "-" + num(c.LASTON.DAY);
       }},
      {"COMMAND", 273, txt(std::string(80, 'c')), std::string(80, 'c'),
       [](const CONFIG_TYPE& c) { return c.COMMAND.str(); }},
      {"COLORCHART[9]", 617, {7}, "7", [&](const CONFIG_TYPE& c) { return num(c.COLORCHART[9]); }},
      {"SUBTEXT[23]", 642, {1}, "1", [&](const CONFIG_TYPE& c) { return num(c.SUBTEXT[23]); }},
      {"DIRTEXT", 646, txt(std::string(31, 'd')), std::string(31, 'd'),
       [](const CONFIG_TYPE& c) { return c.DIRTEXT.str(); }},
      {"DEFMASK[3] VALMASK[0]", 809, {3, 4}, "3 4",
       [&](const CONFIG_TYPE& c) { return num(c.DEFMASK[3]) + " " + num(c.VALMASK[0]); }},
      {"EXTRA", 838, txt("1234567"), "1234567", [](const CONFIG_TYPE& c) { return c.EXTRA.str(); }},
      {"EX[0].NAME", 848, txt("ZMODEM"), "ZMODEM", [](const CONFIG_TYPE& c) { return c.EX[0].NAME.str(); }},
      {"EX[4].RECX", 848 + 4 * 103 + 62, txt("RZ"), "RZ",
       [](const CONFIG_TYPE& c) { return c.EX[4].RECX.str(); }},
      {"AUTODOORS[1].DIRECTORY", 1404 + 85 + 41, txt("C:\\DOOR"), "C:\\DOOR",
       [](const CONFIG_TYPE& c) { return c.AUTODOORS[1].DIRECTORY.str(); }},
      {"AUTODOORS[2].COMM ABORT WP", 1404 + 2 * 85 + 82, {1, 2, 3}, "1 2 3",
       [&](const CONFIG_TYPE& c) {
         const AUTODOR& d = c.AUTODOORS[2];
         return num(d.COMM) + " " + num(d.ABORT) + " " + num(d.WP);
       }},
      {"FNAME", 1659, txt(std::string(55, 'f')), std::string(55, 'f'),
       [](const CONFIG_TYPE& c) { return c.FNAME.str(); }},
      {"FTIME FSIZE FPS", 1757, {1, 2, 0x00, 0x01, 0xFF, 0x00}, "1:2 256 255",
       [&](const CONFIG_TYPE& c) {
         return num(c.FTIME.HOUR) + ":" + num(c.FTIME.MIN) + " " + num(c.FSIZE) + " " + num(c.FPS);
       }},
      {"EX2[3].XMIT", 1805 + 3 * 103 + 21, txt("SZ"), "SZ",
       [](const CONFIG_TYPE& c) { return c.EX2[3].XMIT.str(); }},
      {"FBATCH MAINLEVELS[0]", 2217, {1, 9}, "1 9",
       [&](const CONFIG_TYPE& c) { return num(c.FBATCH) + " " + num(c.MAINLEVELS[0]); }},
      {"MAINLEVELS[29] FILELEVELS[0]", 2247, {5, 6}, "5 6",
       [&](const CONFIG_TYPE& c) { return num(c.MAINLEVELS[29]) + " " + num(c.FILELEVELS[0]); }},
      {"EXTRA_1", 2319, txt(std::string(71, 'e')), std::string(71, 'e'),
       [](const CONFIG_TYPE& c) { return c.EXTRA_1.str(); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b(CONFIG_SIZE, 0);
    std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + static_cast<long>(c.offset));
    EXPECT_EQ(c.get(decode(b)), c.want) << c.what;
  }
}

TEST(Config, VersionIsSixteenBitsLowByteFirst) {
  const uint16_t versions[] = {173, 174, 176, 177, 0x01AD, 0xFFFF};
  for (uint16_t v : versions) {
    testkit::ConfigSpec cfg;
    cfg.VERSION = v;
    std::string s = testkit::config_bytes(cfg);
    EXPECT_EQ(decode_config(reinterpret_cast<const uint8_t*>(s.data()), s.size()).VERSION, v);
  }
}

// The name, the seven path fields and VERSION, as one line.
std::string used_fields(const CONFIG_TYPE& c) {
  return c.SYSNAME.str() + "|" + c.PROGPATH.str() + "|" + c.TEXTPATH.str() + "|" + c.DATAPATH.str() +
         "|" + c.INCPATH.str() + "|" + c.MAILPATH.str() + "|" + std::to_string(c.VERSION) + "|" +
         c.CHATPATH.str() + "|" + c.ALT_PROG_PATH.str();
}

class ReadConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    RUN.CONFIG_PATH = dir.path() + "/";
  }
  void TearDown() override { reset_run_state(); }
  testkit::TempDir dir;
};

TEST_F(ReadConfigTest, FileSizes) {
  testkit::ConfigSpec cfg;
  cfg.SYSNAME = "THE BOARD";
  cfg.PROGPATH = "C:\\SL";
  cfg.TEXTPATH = "c:\\sl\\text\\";
  cfg.DATAPATH = "C:\\SL\\DATA";
  cfg.INCPATH = "C:\\INC";
  cfg.MAILPATH = "C:\\MAIL";
  cfg.CHATPATH = "C:\\CHAT";
  cfg.ALT_PROG_PATH = "D:\\ALT";
  cfg.VERSION = 177;
  const std::string all =
      "THE BOARD|C:\\SL|c:\\sl\\text\\|C:\\SL\\DATA|C:\\INC|C:\\MAIL|177|C:\\CHAT|D:\\ALT";
  struct Case {
    size_t size;
    std::string want;
  };
  const Case cases[] = {
      {2432, all},
      {3000, all},  // bytes after the record are 0xFF and ignored
      {846, "THE BOARD|C:\\SL|c:\\sl\\text\\|C:\\SL\\DATA|C:\\INC|C:\\MAIL|0||"},
      {0, "||||||0||"},
  };
  for (const Case& c : cases) {
    cfg.size = c.size < CONFIG_SIZE ? c.size : CONFIG_SIZE;
    std::string bytes = testkit::config_bytes(cfg);
    if (c.size > CONFIG_SIZE) bytes.append(c.size - CONFIG_SIZE, '\xFF');
    testkit::write_file(dir.at(K_CONFIG_NAME), bytes);
    RUN.CONFIG.SYSNAME.assign("left over");
    READ_CONFIG();
    EXPECT_EQ(used_fields(RUN.CONFIG), c.want) << c.size;
  }
}

// A failure while taking the size, reading or closing is fatal at its site;
// a file that holds fewer bytes than its size announced is error 100.
TEST_F(ReadConfigTest, FailuresAreFatal) {
  testkit::write_file(dir.at(K_CONFIG_NAME), testkit::config_bytes({}));
  // The operations of a clean read, in order.
  std::vector<LoggedOp> ops;
  {
    FaultHost probe(real_host());
    ScopedHost scope(&probe);
    READ_CONFIG();
    ops = probe.log();
  }
  struct Case {
    const char* what;
    long op;
    int err;
    int want;
    Site site;
  };
  const Case cases[] = {
      {"size", testkit::nth_op(ops, HostOp::kFstat, 2), EIO, 162, Site::kConfigSize},
      {"read", testkit::nth_op(ops, HostOp::kRead, 1), EIO, 162, Site::kConfigRead},
      {"close", testkit::nth_op(ops, HostOp::kClose, 1), EIO, 162, Site::kConfigClose},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.op, 0) << c.what;
    FaultHost fh(real_host());
    ScopedHost scope(&fh);
    fh.fail_at(c.op, c.err);
    try {
      READ_CONFIG();
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.kind, RunEnd::Kind::kFatal) << c.what;
      EXPECT_EQ(e.error.number, c.want) << c.what;
      EXPECT_EQ(e.exit_code, c.want) << c.what;
      EXPECT_EQ(e.site, c.site) << c.what;
    }
  }

  // The size says 2432 bytes but the file ends after 846.
  struct ShrunkHost : HostWrapper {
    using HostWrapper::HostWrapper;
    int fstat(int fd, HostStat* st) override {
      int e = HostWrapper::fstat(fd, st);
      if (e == 0 && !st->is_dir) st->size = CONFIG_SIZE;
      return e;
    }
  };
  testkit::ConfigSpec short_spec;
  short_spec.size = 846;
  testkit::write_file(dir.at(K_CONFIG_NAME), testkit::config_bytes(short_spec));
  ShrunkHost shrunk(real_host());
  ScopedHost scope(&shrunk);
  try {
    READ_CONFIG();
    ADD_FAILURE() << "short file: no failure";
  } catch (const RunEnd& e) {
    EXPECT_EQ(e.kind, RunEnd::Kind::kFatal);
    EXPECT_EQ(e.error.number, 100);
    EXPECT_EQ(e.site, Site::kConfigRead);
  }
}

}  // namespace
}  // namespace zorvane
