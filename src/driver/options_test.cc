#include "driver/options.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/run_end.h"
#include "driver/run_state.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

// The option state a parameter list should leave, with the starting values
// as defaults; `invalid` names the refused parameter as typed ("" = none).
struct Want {
  uint8_t COUNT = 10;
  uint8_t OUTDEV = 0;
  bool GLOBAL = true;
  bool ALL_TIME = true;
  bool GEN_GLOBAL = true;
  bool IND_FLAG = false;
  bool COLOR_SCREEN = false;
  bool COLOR_FILE = false;
  bool BOTTOM = false;
  std::string CONFIG_PATH{};
  std::string OUT_FILE_NAME{};
  std::string IND_EXT{};
  std::vector<std::string> NAMES{};
  std::string invalid{};
  // A fatal end instead: the first host operation of this kind fails with EIO.
  bool fault = false;
  HostOp fail_op = HostOp::kRead;
  Site fatal_site = Site::kNone;
};

struct Case {
  std::vector<std::string> params{};
  Want want{};
};

std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

struct Outcome {
  bool ended = false;
  RunEnd end;
  std::string out;
  std::vector<LoggedOp> log;
};

Outcome parse(const std::vector<std::string>& params, long fail_at = 0) {
  reset_run_state();
  RUN.PROG_NAME = "zorvane";
  FaultHost fh(real_host());
  fh.capture_stdout = true;
  if (fail_at > 0) fh.fail_at(fail_at, EIO);
  Outcome o;
  {
    ScopedHost scope(&fh);
    try {
      PARSE_COMMAND_LINE(params);
    } catch (const RunEnd& end) {
      o.ended = true;
      o.end = end;
    }
  }
  o.out = fh.captured;
  o.log = fh.log();
  return o;
}

TEST(Options, ParametersGiveOptionState) {
  testkit::TempDir dir;
  // Each list file holds a different name, so the stored name shows which was read.
  testkit::write_file(dir.at("areas.lst"), "Alpha\r\n");
  testkit::write_file(dir.at("areas.txt"), "Txt\r\n");
  testkit::write_file(dir.at("areas"), "Dot\r\n");
  testkit::write_file(dir.at(".lst"), "Bare\r\n");
  testkit::write_file(dir.at("sub.d/names.lst"), "Sub\r\n");
  testkit::write_file(dir.at("mixed.lst"),
                      "\r\nc:\\sl\\files\\uploads.dir\r\nuploads\r\n\r\nlongname1\r\nLONGNAME2\r\n"
                      "lf1\nlf2\r\n pad \r\nd:games\rlast\x1Aignored\r\n");
  std::string many;
  for (const std::string& n : numbered("n", 1, 120)) many += n + "\r\n";
  testkit::write_file(dir.at("many.lst"), many);
  std::vector<std::string> first_99 = numbered("N", 1, 99);
  first_99.insert(first_99.begin(), "FIRST");

  const Case cases[] = {
      {{}, {}},
      // Switches: only the first two characters count.
      {{"-B"}, {.BOTTOM = true}},
      {{"-b", "-bottom", "-b=x"}, {.BOTTOM = true}},
      {{"-dx"}, {.GLOBAL = false}},
      {{"-N"}, {.GEN_GLOBAL = false}},
      {{"-sss"}, {.ALL_TIME = false}},
      {{"-p"}, {.OUTDEV = 1}},
      {{"-cs"}, {.COLOR_SCREEN = true}},
      {{"-CF"}, {.COLOR_FILE = true}},
      {{"-cf", "-cs"}, {.COLOR_SCREEN = true, .COLOR_FILE = true}},
      {{"-csf"}, {.invalid = "-csf"}},
      {{"-c"}, {.invalid = "-c"}},
      {{"-cx"}, {.invalid = "-cx"}},
      // Counts.
      {{"-1"}, {.COUNT = 1}},
      {{"-10"}, {.COUNT = 10}},
      {{"-007"}, {.COUNT = 7}},
      {{"-100"}, {.COUNT = 100}},
      {{"-0000000000000050"}, {.COUNT = 50}},
      {{"-5", "-20"}, {.COUNT = 20}},
      {{"-0"}, {.invalid = "-0"}},
      {{"-101"}, {.invalid = "-101"}},
      {{"-5x"}, {.invalid = "-5x"}},
      {{"-1.5"}, {.invalid = "-1.5"}},
      {{"-2147483648"}, {.invalid = "-2147483648"}},
      {{"-99999999999"}, {.invalid = "-99999999999"}},
      {{"-4294967297"}, {.invalid = "-4294967297"}},
      {{"-18446744073709551617"}, {.invalid = "-18446744073709551617"}},
      // -e, -f, -i: values are upper-cased; a later one replaces an earlier one.
      {{"-e="}, {.GLOBAL = false, .IND_FLAG = true}},
      {{"-e=rpt", "-E=txt"}, {.GLOBAL = false, .IND_FLAG = true, .IND_EXT = "TXT"}},
      {{"-e"}, {.invalid = "-e"}},
      {{"-ex"}, {.invalid = "-ex"}},
      {{"-f=c:\\out\\Rep.txt"}, {.OUTDEV = 2, .OUT_FILE_NAME = "C:\\OUT\\REP.TXT"}},
      {{"-p", "-f=a", "-f=b"}, {.OUTDEV = 3, .OUT_FILE_NAME = "B"}},
      {{"-f="}, {.invalid = "-f="}},
      {{"-fx"}, {.invalid = "-fx"}},
      {{"-i="}, {}},
      {{"-i=C:"}, {.CONFIG_PATH = "C:\\"}},
      {{"-i=c:\\sl\\"}, {.CONFIG_PATH = "C:\\SL\\"}},
      {{"-i=sl"}, {.CONFIG_PATH = "SL\\"}},
      {{"-i"}, {.invalid = "-i"}},
      // -f together with -e: the second of the two is refused.
      {{"-f=out.txt", "-e=rpt"}, {.OUTDEV = 2, .OUT_FILE_NAME = "OUT.TXT", .invalid = "-e=rpt"}},
      {{"-e=rpt", "-b", "-F=Out"},
       {.GLOBAL = false, .IND_FLAG = true, .BOTTOM = true, .IND_EXT = "RPT", .invalid = "-F=Out"}},
      // -l=name: path, drive and extension removed, 8 characters, no duplicates.
      {{"-l=c:\\sl\\files\\uploads.dir"}, {.GLOBAL = false, .NAMES = {"UPLOADS"}}},
      {{"-l=a:b.c.d"}, {.GLOBAL = false, .NAMES = {"B"}}},
      {{"-l=Files", "-l=FILES", "-l=x\\files.bak", "-l=games"},
       {.GLOBAL = false, .NAMES = {"FILES", "GAMES"}}},
      {{"-l=longname1", "-l=longname2"}, {.GLOBAL = false, .NAMES = {"LONGNAME"}}},
      {{"-l=\\", "-l=.dir"}, {.GLOBAL = false}},
      {{"-l="}, {.invalid = "-l="}},
      {{"-l"}, {.invalid = "-l"}},
      // -l=@: the file names tried.
      {{"-l=@areas"}, {.GLOBAL = false, .NAMES = {"ALPHA"}}},
      {{"-l=@areas.txt"}, {.GLOBAL = false, .NAMES = {"TXT"}}},
      {{"-l=@areas."}, {.GLOBAL = false, .NAMES = {"DOT"}}},
      {{"-l=@"}, {.GLOBAL = false, .NAMES = {"BARE"}}},
      {{"-l=@sub.d\\names"}, {.GLOBAL = false, .NAMES = {"SUB"}}},
      {{"-l=@missing"}, {.invalid = "-l=@missing"}},
      {{"-l=@areas.lst\\"}, {.invalid = "-l=@areas.lst\\"}},
      // Blank lines, paths, duplicates, lone LF, blanks kept, CR alone, Ctrl-Z.
      {{"-l=@mixed"},
       {.GLOBAL = false,
        .NAMES = {"UPLOADS", "LONGNAME", "LF1", "LF2", " PAD ", "GAMES", "LAST"}}},
      // 100 names at most, from any mix; the rest of the file is still read.
      {{"-l=first", "-l=@many", "-l=extra"}, {.GLOBAL = false, .NAMES = first_99}},
      // Not options at all.
      {{"/?"}, {.invalid = "/?"}},
      {{"-h"}, {.invalid = "-h"}},
      {{"-?"}, {.invalid = "-?"}},
      {{"bottom"}, {.invalid = "bottom"}},
      {{"-"}, {.invalid = "-"}},
      {{"--s"}, {.invalid = "--s"}},
      // What came before an invalid parameter has taken effect; nothing after it.
      {{"-l=@areas", "-Zq", "-b"}, {.GLOBAL = false, .NAMES = {"ALPHA"}, .invalid = "-Zq"}},
      // A name list file that fails while read or closed ends the run.
      {{"-l=@areas"}, {.fault = true, .fail_op = HostOp::kRead, .fatal_site = Site::kNameListRead}},
      {{"-l=@areas"}, {.fault = true, .fail_op = HostOp::kClose, .fatal_site = Site::kNameListClose}},
  };

  testkit::ScopedCwd in_dir(dir.path());  // where the list files are
  for (const Case& c : cases) {
    std::string label = ::testing::PrintToString(c.params);
    const Want& w = c.want;
    Outcome o;
    if (w.fault) {
      Outcome dry = parse(c.params);
      long at = testkit::nth_op(dry.log, w.fail_op);
      ASSERT_NE(at, 0) << label;
      o = parse(c.params, at);
      ASSERT_TRUE(o.ended) << label;
      EXPECT_EQ(o.end.kind, RunEnd::Kind::kFatal) << label;
      EXPECT_EQ(o.end.error.number, 162) << label;
      EXPECT_EQ(o.end.site, w.fatal_site) << label;
      continue;
    }
    o = parse(c.params);
    if (w.invalid.empty()) {
      EXPECT_FALSE(o.ended) << label;
      EXPECT_EQ(o.out, "") << label;
    } else {
      ASSERT_TRUE(o.ended) << label;
      EXPECT_EQ(o.end.kind, RunEnd::Kind::kEarly) << label;
      EXPECT_EQ(o.end.exit_code, 1) << label;
      std::string head = testkit::crlf_lines(
          {"", "zorvane - Zorvane, Ver. 1.00", "", "Invalid Parameter - " + w.invalid, ""});
      EXPECT_EQ(o.out.substr(0, head.size() + 14), head + "Usage: zorvane") << label;
    }
    EXPECT_EQ(RUN.COUNT, w.COUNT) << label;
    EXPECT_EQ(RUN.OUTDEV, w.OUTDEV) << label;
    EXPECT_EQ(RUN.GLOBAL, w.GLOBAL) << label;
    EXPECT_EQ(RUN.ALL_TIME, w.ALL_TIME) << label;
    EXPECT_EQ(RUN.GEN_GLOBAL, w.GEN_GLOBAL) << label;
    EXPECT_EQ(RUN.IND_FLAG, w.IND_FLAG) << label;
    EXPECT_EQ(RUN.COLOR_SCREEN, w.COLOR_SCREEN) << label;
    EXPECT_EQ(RUN.COLOR_FILE, w.COLOR_FILE) << label;
    EXPECT_EQ(RUN.BOTTOM, w.BOTTOM) << label;
    EXPECT_EQ(RUN.CONFIG_PATH, w.CONFIG_PATH) << label;
    EXPECT_EQ(RUN.OUT_FILE_NAME, w.OUT_FILE_NAME) << label;
    if (RUN.IND_FLAG) {
      EXPECT_EQ(RUN.IND_EXT, w.IND_EXT) << label;
    }
    std::vector<std::string> names(RUN.NAME_LIST.begin(), RUN.NAME_LIST.begin() + RUN.NAME_COUNT);
    EXPECT_EQ(names, w.NAMES) << label;
  }
  reset_run_state();
}

}  // namespace
}  // namespace zorvane
