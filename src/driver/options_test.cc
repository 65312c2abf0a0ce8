#include "driver/options.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/run_end.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

// The option state a parameter list should leave, with the starting values
// as defaults; `invalid` names the refused parameter as typed ("" = none).
struct Want {
  uint8_t count = 10;
  bool printer = false;
  bool area_reports = false;
  bool all_time = true;
  bool global_report = true;
  bool per_report_files = false;
  bool color_screen = false;
  bool color_file = false;
  bool bottom = false;
  std::string config_path{};
  std::string out_file_name{};
  std::string ext{};
  std::vector<std::string> names{};
  std::string json_file{};
  std::string html_file{};
  std::string ansi_ext{};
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
  Options options;  // as far as the parse went
};

Outcome parse(const std::vector<std::string>& params, long fail_at = 0) {
  FaultHost fh(real_host());
  fh.capture_stdout = true;
  if (fail_at > 0) fh.fail_at(fail_at, EIO);
  Outcome o;
  {
    ScopedHost scope(&fh);
    try {
      parse_command_line(params, "zorvane", &o.options);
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
      {{"-B"}, {.bottom = true}},
      {{"-b", "-bottom", "-b=x"}, {.bottom = true}},
      {{"-dx"}, {.area_reports = true}},
      {{"-N"}, {.global_report = false}},
      {{"-sss"}, {.all_time = false}},
      {{"-p"}, {.printer = true}},
      {{"-cs"}, {.color_screen = true}},
      {{"-CF"}, {.color_file = true}},
      {{"-cf", "-cs"}, {.color_screen = true, .color_file = true}},
      {{"-csf"}, {.invalid = "-csf"}},
      {{"-c"}, {.invalid = "-c"}},
      {{"-cx"}, {.invalid = "-cx"}},
      // Counts.
      {{"-1"}, {.count = 1}},
      {{"-10"}, {.count = 10}},
      {{"-007"}, {.count = 7}},
      {{"-100"}, {.count = 100}},
      {{"-0000000000000050"}, {.count = 50}},
      {{"-5", "-20"}, {.count = 20}},
      {{"-0"}, {.invalid = "-0"}},
      {{"-101"}, {.invalid = "-101"}},
      {{"-5x"}, {.invalid = "-5x"}},
      {{"-1.5"}, {.invalid = "-1.5"}},
      {{"-2147483648"}, {.invalid = "-2147483648"}},
      {{"-99999999999"}, {.invalid = "-99999999999"}},
      {{"-4294967297"}, {.invalid = "-4294967297"}},
      {{"-18446744073709551617"}, {.invalid = "-18446744073709551617"}},
      // -e, -f, -i: values are upper-cased; a later one replaces an earlier one.
      {{"-e="}, {.area_reports = true, .per_report_files = true}},
      {{"-e=rpt", "-E=txt"}, {.area_reports = true, .per_report_files = true, .ext = "TXT"}},
      {{"-e"}, {.invalid = "-e"}},
      {{"-ex"}, {.invalid = "-ex"}},
      {{"-f=c:\\out\\Rep.txt"}, {.out_file_name = "C:\\OUT\\REP.TXT"}},
      {{"-p", "-f=a", "-f=b"}, {.printer = true, .out_file_name = "B"}},
      {{"-f="}, {.invalid = "-f="}},
      {{"-fx"}, {.invalid = "-fx"}},
      {{"-i="}, {}},
      {{"-i=C:"}, {.config_path = "C:\\"}},
      {{"-i=c:\\sl\\"}, {.config_path = "C:\\SL\\"}},
      {{"-i=sl"}, {.config_path = "SL\\"}},
      {{"-i"}, {.invalid = "-i"}},
      // -f together with -e: the second of the two is refused.
      {{"-f=out.txt", "-e=rpt"}, {.out_file_name = "OUT.TXT", .invalid = "-e=rpt"}},
      {{"-e=rpt", "-b", "-F=Out"},
       {.area_reports = true, .per_report_files = true, .bottom = true, .ext = "RPT", .invalid = "-F=Out"}},
      // -l=name: path, drive and extension removed, 8 characters, no duplicates.
      {{"-l=c:\\sl\\files\\uploads.dir"}, {.area_reports = true, .names = {"UPLOADS"}}},
      {{"-l=a:b.c.d"}, {.area_reports = true, .names = {"B"}}},
      {{"-l=Files", "-l=FILES", "-l=x\\files.bak", "-l=games"},
       {.area_reports = true, .names = {"FILES", "GAMES"}}},
      {{"-l=longname1", "-l=longname2"}, {.area_reports = true, .names = {"LONGNAME"}}},
      {{"-l=\\", "-l=.dir"}, {.area_reports = true}},
      {{"-l="}, {.invalid = "-l="}},
      {{"-l"}, {.invalid = "-l"}},
      // -l=@: the file names tried.
      {{"-l=@areas"}, {.area_reports = true, .names = {"ALPHA"}}},
      {{"-l=@areas.txt"}, {.area_reports = true, .names = {"TXT"}}},
      {{"-l=@areas."}, {.area_reports = true, .names = {"DOT"}}},
      {{"-l=@"}, {.area_reports = true, .names = {"BARE"}}},
      {{"-l=@sub.d\\names"}, {.area_reports = true, .names = {"SUB"}}},
      {{"-l=@missing"}, {.invalid = "-l=@missing"}},
      {{"-l=@areas.lst\\"}, {.invalid = "-l=@areas.lst\\"}},
      // Blank lines, paths, duplicates, lone LF, blanks kept, CR alone, Ctrl-Z.
      {{"-l=@mixed"},
       {.area_reports = true,
        .names = {"UPLOADS", "LONGNAME", "LF1", "LF2", " PAD ", "GAMES", "LAST"}}},
      // 100 names at most, from any mix; the rest of the file is still read.
      {{"-l=first", "-l=@many", "-l=extra"}, {.area_reports = true, .names = first_99}},
      // Not options at all.
      {{"/?"}, {.invalid = "/?"}},
      {{"-h"}, {.invalid = "-h"}},
      {{"-?"}, {.invalid = "-?"}},
      {{"bottom"}, {.invalid = "bottom"}},
      {{"-"}, {.invalid = "-"}},
      {{"--s"}, {.invalid = "--s"}},
      // Long options: lower-case names, values as typed (--ansi= upper-cased).
      {{"--json=Out/Top.json", "--html=top.html", "--ansi=ans"},
       {.json_file = "Out/Top.json", .html_file = "top.html", .ansi_ext = "ANS"}},
      {{"--help", "-b"}, {.bottom = true}},  // answered before the parse
      {{"--"}, {.invalid = "--"}},
      {{"--json"}, {.invalid = "--json"}},
      {{"--json="}, {.invalid = "--json="}},
      {{"--JSON=x"}, {.invalid = "--JSON=x"}},
      {{"--ansi=bbs", "-e=BBS"}, {.ansi_ext = "BBS", .invalid = "-e=BBS"}},
      {{"-e=bbs", "--ansi=Bbs"}, {.area_reports = true, .per_report_files = true, .ext = "BBS", .invalid = "--ansi=Bbs"}},
      {{"-f=top.json", "--json=./TOP.JSON"}, {.out_file_name = "TOP.JSON", .invalid = "--json=./TOP.JSON"}},
      {{"--html=a\\b.htm", "--json=A/B.HTM"}, {.html_file = "a\\b.htm", .invalid = "--json=A/B.HTM"}},
      // What came before an invalid parameter has taken effect; nothing after it.
      {{"-l=@areas", "-Zq", "-b"}, {.area_reports = true, .names = {"ALPHA"}, .invalid = "-Zq"}},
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
    const Options& got = o.options;
    EXPECT_EQ(got.count, w.count) << label;
    EXPECT_EQ(got.printer, w.printer) << label;
    EXPECT_EQ(got.area_reports, w.area_reports) << label;
    EXPECT_EQ(got.all_time, w.all_time) << label;
    EXPECT_EQ(got.global_report, w.global_report) << label;
    EXPECT_EQ(got.per_report_files, w.per_report_files) << label;
    EXPECT_EQ(got.color_screen, w.color_screen) << label;
    EXPECT_EQ(got.color_file, w.color_file) << label;
    EXPECT_EQ(got.bottom, w.bottom) << label;
    EXPECT_EQ(got.config_path, w.config_path) << label;
    EXPECT_EQ(got.out_file_name, w.out_file_name) << label;
    if (got.per_report_files) {
      EXPECT_EQ(got.ext, w.ext) << label;
    }
    EXPECT_EQ(got.names, w.names) << label;
    EXPECT_EQ(got.json_file, w.json_file) << label;
    EXPECT_EQ(got.html_file, w.html_file) << label;
    EXPECT_EQ(got.ansi_ext, w.ansi_ext) << label;
  }
}

}  // namespace
}  // namespace zorvane
