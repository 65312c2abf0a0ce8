#include "report/report_layout.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "base/area_result.h"
#include "base/board_files.h"
#include "dos/path_resolver.h"
#include "dos/publisher.h"
#include "report/text_report.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;

RankedEntry entry(const std::string& name, uint16_t len, uint32_t dls, DateRec date,
                   const std::string& desc) {
  RankedEntry e;
  e.name.assign(name);
  e.len = len;
  e.dls = int3_from_u24(dls);
  e.date = date;
  e.desc.assign(desc);
  return e;
}

RankingTable table(const std::vector<RankedEntry>& entries) {
  RankingTable r;
  for (const RankedEntry& e : entries) r.names[r.num++] = e;
  return r;
}

// The two entries of the example board.
RankingTable example_table() {
  return table({entry("FILE1.ZIP", 2, 42, {90, 10, 1}, "First example file"),
                entry("FILE2.ARC", 1000, 7, {90, 9, 15}, "Second example file")});
}

// Splits CR LF lines; fails on a bare LF or a missing final CR LF.
std::vector<std::string> lines_of(const std::string& out) {
  bool well_formed = false;
  std::vector<std::string> lines = testkit::crlf_split(out, &well_formed);
  EXPECT_TRUE(well_formed) << "a line without its CR LF in:\n" << out;
  return lines;
}

// Every report here runs with captured standard output and a fixed date,
// 26 October 1990, in a temporary current directory.
class ReportLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    fh.capture_stdout = true;
    fh.fixed_today = {1990, 10, 26};
    options.look.sysname = "EXAMPLE BOARD";
    options.prog_name = "zorvane";
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_cwd), 0); }
  // The screen output of one report, through the text sink made with the
  // options as they are.
  std::string report(const RankingTable& r, const std::string& name, const std::string& last,
                     const std::string& desc) {
    AreaResult result;
    result.name = name;
    result.description = desc;
    result.last_date = last;
    result.table = r;
    size_t from = fh.captured.size();
    TextReport sink(options, board_files, listings, publisher);
    sink.area(result);
    return fh.captured.substr(from);
  }
  // The entry lines of a global report (codes removed).
  std::vector<std::string> global_entries(const RankingTable& r) {
    std::vector<testkit::Report> reports = testkit::parse_reports(report(r, "Global", "", ""));
    EXPECT_EQ(reports.size(), 1u);
    return reports.empty() ? std::vector<std::string>() : reports[0].lines;
  }

  TextReportOptions options;
  BoardFiles board_files;
  DirListings listings;
  Publisher publisher{60, 0};  // the file system synced at the commit, whatever the number of files
  testkit::TempDir dir;
  char old_cwd[4096];
  FaultHost fh{real_host()};
  ScopedHost scope{&fh};
};

TEST_F(ReportLayout, WorkedExamplePerAreaWithCodes) {
  options.color_screen = true;
  std::string out = report(example_table(), "UPLOADS", "10-19-90", "New uploads");
  EXPECT_EQ(out,
            crlf_lines({
                "",
                "",
                "                                  \\YENew uploads\\NO",
                "",
                "     \\LCTop \\RD10\\LC Downloads for \\RDEXAMPLE BOARD\\NO\\LC (UPLOADS) from "
                "\\RD10-19-90\\LC to \\RD10-26-90\\NO",
                "",
                "\\LCNo.\\WH  Filename\\LC     Size \\WHD/Ls\\LC  Date\\WH      Description",
                "\\BL---------------------------------------------------------------------------",
                "\\WH  1 FILE1.ZIP      0.3K  42  10-01-90  First example file",
                "\\LC  2 FILE2.ARC    125.0K   7  09-15-90  Second example file",
                "",
                "\\BL=========================================================================="
                "=====",
                "",
            }));
}

TEST_F(ReportLayout, WorkedExampleGlobalWithoutCodes) {
  std::string out = report(example_table(), "Global", "", "");
  EXPECT_EQ(out, crlf_lines({
                     "",
                     "           Top 10 Downloads for EXAMPLE BOARD (Global) as of 10-26-90",
                     "",
                     "No.  Filename     Size D/Ls  Date      Description",
                     "---------------------------------------------------------------------------",
                     "  1 FILE1.ZIP      0.3K  42  10-01-90  First example file",
                     "  2 FILE2.ARC    125.0K   7  09-15-90  Second example file",
                 }));
}

TEST_F(ReportLayout, SizeIsLenOverEightRoundedHalfUp) {
  struct Case {
    uint16_t len;
    const char* size;  // the size field and the unit
  };
  const Case cases[] = {
      {0, "  0.0K"},   {1, "  0.1K"},     {2, "  0.3K"},     {3, "  0.4K"},
      {4, "  0.5K"},   {5, "  0.6K"},     {6, "  0.8K"},     {7, "  0.9K"},
      {8, "  1.0K"},   {100, " 12.5K"},   {1000, "125.0K"},  {7999, "999.9K"},
      {8000, "1000.0K"}, {65535, "8191.9K"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines =
        global_entries(table({entry("A.ZIP", c.len, 3, {90, 1, 2}, "d")}));
    ASSERT_EQ(lines.size(), 1u) << c.len;
    EXPECT_EQ(lines[0], "  1 A.ZIP        " + std::string(c.size) + "   3  01-02-90  d")
        << "LEN " << c.len;
  }
}

TEST_F(ReportLayout, WideCountsShiftTheLineAndColoursAlternate) {
  options.color_screen = true;
  RankingTable r = table({entry("BIG.ZIP", 8, 16777215, {90, 1, 2}, "most"),
                         entry("MID.ZIP", 8, 12345, {90, 1, 2}, "five digits"),
                         entry("K.ZIP", 8, 1000, {90, 1, 2}, "against the K"),
                         entry("SMALL.ZIP", 8, 999, {90, 1, 2}, "fits")});
  std::vector<std::string> lines = lines_of(report(r, "Global", "", ""));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[5], "\\WH  1 BIG.ZIP        1.0K16777215  01-02-90  most");
  EXPECT_EQ(lines[6], "\\LC  2 MID.ZIP        1.0K12345  01-02-90  five digits");
  EXPECT_EQ(lines[7], "\\WH  3 K.ZIP          1.0K1000  01-02-90  against the K");
  EXPECT_EQ(lines[8], "\\LC  4 SMALL.ZIP      1.0K 999  01-02-90  fits");
}

TEST_F(ReportLayout, LongNamesAndDescriptionsFillTheirColumns) {
  std::vector<std::string> lines = global_entries(
      table({entry("ABCDEFGH.IJK", 8, 1, {90, 1, 2}, std::string(40, 'x'))}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "  1 ABCDEFGH.IJK   1.0K   1  01-02-90  " + std::string(40, 'x'));
  EXPECT_EQ(lines[0].size(), 79u);
}

TEST_F(ReportLayout, DateToStringWritesEachByteModHundred) {
  struct Case {
    DateRec date;  // YEAR, MONTH, DAY
    const char* text;
  };
  const Case cases[] = {
      {{90, 7, 4}, "07-04-90"},   {{0, 0, 0}, "00-00-00"},     {{126, 12, 31}, "12-31-26"},
      {{100, 1, 1}, "01-01-00"},  {{199, 10, 10}, "10-10-99"}, {{255, 255, 255}, "55-55-55"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(date_to_string(c.date), c.text)
        << int(c.date.year) << "/" << int(c.date.month) << "/" << int(c.date.day);
  }
}

TEST_F(ReportLayout, DateIsTodayWithTwoDigitYear) {
  EXPECT_EQ(date(), "10-26-90");
  fh.fixed_today = {2026, 12, 22};
  EXPECT_EQ(date(), "12-22-26");
  fh.fixed_today = {2000, 1, 5};
  EXPECT_EQ(date(), "01-05-00");
}

TEST_F(ReportLayout, UnreadableClockIsFatal) {
  fh.fixed_today = {};
  fh.fail_at(fh.operations() + 1, EIO);
  try {
    date();
    FAIL() << "no fatal end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Kind::kFatal);
    EXPECT_EQ(end.error.number, 162);
    EXPECT_EQ(end.site, Site::kReportDate);
  }
}

TEST_F(ReportLayout, EmptyAreaTableStillHasHeadingsAndClosingSeparator) {
  options.look.count = 5;
  EXPECT_EQ(report(RankingTable(), "EMPTY", "", ""),
            crlf_lines({
                "",
                "            Top 5 Downloads for EXAMPLE BOARD (EMPTY) as of 10-26-90",
                "",
                "No.  Filename     Size D/Ls  Date      Description",
                "---------------------------------------------------------------------------",
                "",
                "===============================================================================",
                "",
            }));
}

TEST_F(ReportLayout, DescriptionAtTheBottomOrNowhere) {
  RankingTable r = table({entry("A.ZIP", 8, 1, {90, 1, 2}, "d")});
  const std::vector<std::string> body = {
      "            Top 10 Downloads for EXAMPLE BOARD (AREA) as of 10-26-90",
      "",
      "No.  Filename     Size D/Ls  Date      Description",
      std::string(75, '-'),
      "  1 A.ZIP          1.0K   1  01-02-90  d",
      "",
      std::string(79, '='),
      "",
  };
  std::vector<std::string> bottom = {""};
  bottom.insert(bottom.end(), body.begin(), body.end());
  std::vector<std::string> plain = bottom;
  bottom.insert(bottom.end(), {"", std::string(34, ' ') + "Bottom line", ""});

  options.look.bottom = true;
  EXPECT_EQ(report(r, "AREA", "", "Bottom line"), crlf_lines(bottom));
  EXPECT_EQ(report(r, "AREA", "", ""), crlf_lines(plain));
  options.look.bottom = false;
  EXPECT_EQ(report(r, "AREA", "", ""), crlf_lines(plain));
}

TEST_F(ReportLayout, GlobalExactlyHasNoClosingSeparator) {
  RankingTable r = table({entry("A.ZIP", 8, 1, {90, 1, 2}, "d")});
  std::string closing = "\r\n\r\n" + std::string(79, '=') + "\r\n\r\n";
  std::string global = report(r, "Global", "", "");
  EXPECT_EQ(global.find(std::string(79, '=')), std::string::npos);
  std::string upper = report(r, "GLOBAL", "", "");
  EXPECT_EQ(upper.size() - upper.rfind(closing), closing.size()) << upper;
  EXPECT_NE(upper.find("(GLOBAL) as of"), std::string::npos);
}

TEST_F(ReportLayout, TitleWiderThanEightyHasNoLeadingSpaces) {
  options.look.count = 100;
  options.look.sysname = std::string(30, 'B');
  std::vector<std::string> lines =
      lines_of(report(RankingTable(), "LONGNAME", "01-01-90", ""));
  ASSERT_GE(lines.size(), 2u);
  std::string expected = "Top 100 Downloads for " + std::string(30, 'B') +
                         " (LONGNAME) from 01-01-90 to 10-26-90";
  ASSERT_GT(expected.size(), 80u);
  EXPECT_EQ(lines[1], expected);
  // Exactly 80 visible columns is still "centred", with no space in front.
  options.look.count = 10;
  options.look.sysname = std::string(22, 'B');
  lines = lines_of(report(RankingTable(), "LONGNAME", "01-01-90", ""));
  EXPECT_EQ(lines[1], "Top 10 Downloads for " + std::string(22, 'B') +
                          " (LONGNAME) from 01-01-90 to 10-26-90");
  EXPECT_EQ(lines[1].size(), 80u);
}

TEST_F(ReportLayout, OverlongDescriptionLineIsCutAt255) {
  std::string desc(300, 'd');
  std::vector<std::string> lines = lines_of(report(RankingTable(), "AREA", "", desc));
  ASSERT_GE(lines.size(), 3u);
  // "\YE" + 252 characters: the closing code is lost with the rest.
  EXPECT_EQ(lines[2], std::string(252, 'd'));
}

TEST_F(ReportLayout, PerReportFileWithoutCodes) {
  testkit::write_file(dir.at("UPLOADS.RPT"), std::string(5000, 'o'));  // replaced
  options.per_report_files = true;
  options.ext = "RPT";
  std::string screen = report(example_table(), "UPLOADS", "10-19-90", "New uploads");
  EXPECT_EQ(testkit::read_file(dir.at("UPLOADS.RPT")), std::string(5000, 'o')) << "put in place only by the commit";
  publisher.commit("zorvane");
  std::string body = testkit::read_file(dir.at("UPLOADS.RPT"));
  // The banner goes to the screen before the file.
  EXPECT_EQ(screen, crlf_lines({"", "zorvane - Zorvane, Ver. 1.00", ""}) + body);
  EXPECT_EQ(lines_of(body).size(), 13u);
  EXPECT_EQ(body.find('\\'), std::string::npos);
  EXPECT_EQ(body.substr(body.size() - 4), "\r\n\r\n");
}

TEST_F(ReportLayout, PerReportFileWithCodesEndsWithNo) {
  options.per_report_files = true;
  options.ext = "TXT";
  options.color_file = true;
  std::string screen = report(example_table(), "Global", "", "");
  publisher.commit("zorvane");
  std::string body = testkit::read_file(dir.at("Global.TXT"));
  std::vector<std::string> lines = lines_of(body);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "           \\LCTop \\RD10\\LC Downloads for \\RDEXAMPLE BOARD\\NO\\LC "
                      "(Global) as of \\RD10-26-90\\NO");
  EXPECT_EQ(lines[6], "\\LC  2 FILE2.ARC    125.0K   7  09-15-90  Second example file");
  EXPECT_EQ(lines[7], "\\NO");
  // The screen has neither codes nor the file's last line.
  EXPECT_EQ(screen.find('\\'), std::string::npos);
  EXPECT_EQ(screen, crlf_lines({
                        "",
                        "zorvane - Zorvane, Ver. 1.00",
                        "",
                        "",
                        "           Top 10 Downloads for EXAMPLE BOARD (Global) as of 10-26-90",
                        "",
                        "No.  Filename     Size D/Ls  Date      Description",
                        "---------------------------------------------------------------------------",
                        "  1 FILE1.ZIP      0.3K  42  10-01-90  First example file",
                        "  2 FILE2.ARC    125.0K   7  09-15-90  Second example file",
                    }));
}

// On DOS and Windows such a file would be the device: the report reaches
// the screen, and gets no file.
TEST_F(ReportLayout, PerReportFileOfAnAreaNamedAsADosDeviceIsNotWritten) {
  options.per_report_files = true;
  options.ext = "RPT";
  for (const char* name : {"CON", "nul", "Aux", "prn", "Com9", "LPT1", "NUL.TXT"}) {
    fh.captured_err.clear();
    std::string screen = report(example_table(), name, "", "");
    EXPECT_NE(screen.find(std::string("(") + name + ") as of"), std::string::npos) << screen;
    EXPECT_EQ(fh.captured_err, "zorvane: warning: area " + std::string(name) +
                                   ": no report file written: its name is a DOS device's (CON, NUL, AUX, PRN, "
                                   "COM1 to COM9, LPT1 to LPT9), so that the file would be the device, not a file\n");
  }
  EXPECT_EQ(testkit::list_dir(dir.path()), std::vector<std::string>{});
}

TEST_F(ReportLayout, PerReportFileThatCannotBeCreatedIsFatal) {
  ASSERT_TRUE(std::filesystem::create_directory(dir.at("AREA.RPT")));
  options.per_report_files = true;
  options.ext = "RPT";
  try {
    report(example_table(), "AREA", "", "");
    FAIL() << "no fatal end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Kind::kFatal);
    EXPECT_EQ(end.error.number, 5);
    EXPECT_EQ(end.site, Site::kReportCreate);
  }
  EXPECT_EQ(fh.captured, "");
}

// The end of a per-report file and the commit that puts it in place, each
// operation failed in turn: the run ends at the report's site, or the
// commit's for the commit's own operations, and the board still shows the
// whole old bulletin unless the new one was renamed over it.
TEST_F(ReportLayout, FailedEndOrCommitOfPerReportFileIsFatalAndLeavesTheOldFile) {
  options.per_report_files = true;
  options.ext = "RPT";
  options.color_file = true;
  // One run: the report and the commit at its end, with a publisher of its
  // own, let go of as the run ends.
  auto run = [&](long* commit_from) {
    Publisher run_publisher(60, 0);  // the file system synced at the commit
    AreaResult result;
    result.name = "AREA";
    result.table = example_table();
    TextReport sink(options, board_files, listings, run_publisher);
    sink.area(result);
    if (commit_from != nullptr) *commit_from = fh.operations();
    run_publisher.commit("zorvane");
  };
  // A first run leaves AREA.RPT behind, so every later one replaces it.
  run(nullptr);
  const std::string first = testkit::read_file(dir.at("AREA.RPT"));
  ASSERT_NE(first.find("\\NO\r\n"), std::string::npos);
  const long start = fh.operations();
  long commit_from = 0;
  run(&commit_from);
  const std::vector<LoggedOp> ops(fh.log().begin() + start, fh.log().end());
  const size_t commit = static_cast<size_t>(commit_from - start);
  // The report ends with the "\NO" line written to its new file, which gets
  // the old one's permission bits (and reaches the disk, where no file
  // system can be synced at once) and is closed; the commit checks it and
  // its folder, makes it reach the disk, renames it over the old one, looks
  // at what bears its name then and makes the rename durable.
  const bool syncs_file_system = real_host().syncs_file_systems();
  std::vector<HostOp> end = {HostOp::kWrite, HostOp::kChmod};
  if (!syncs_file_system) end.push_back(HostOp::kFsync);
  end.push_back(HostOp::kClose);
  std::vector<HostOp> committed = {HostOp::kStat, HostOp::kStat};
  if (syncs_file_system) committed.push_back(HostOp::kFsync);
  committed.push_back(HostOp::kRename);
  committed.push_back(HostOp::kStat);  // what bears the name afterwards is the run's file
  committed.push_back(HostOp::kFsync);
  ASSERT_GE(commit, end.size());
  std::vector<HostOp> got_end, got_committed;
  for (size_t k = commit - end.size(); k < ops.size(); ++k) (k < commit ? got_end : got_committed).push_back(ops[k].op);
  ASSERT_EQ(got_end, end);
  ASSERT_EQ(got_committed, committed);
  const size_t renamed = ops.size() - 3;  // the rename, before the look and the folder's sync

  for (size_t k = commit - end.size(); k < ops.size(); ++k) {
    const std::string label = "operation " + std::to_string(k + 1) + " (" + host_op_name(ops[k].op) + ")";
    Site want = Site::kReportFinish;
    int number = 162;
    if (k >= commit) {
      // A file or folder that cannot be looked at before the rename is no
      // longer known to be the run's; the look once renamed fails as placing does.
      const bool checked = ops[k].op == HostOp::kStat && k < renamed;
      want = checked ? Site::kCommitCheck : k < renamed ? Site::kCommitSync : Site::kCommitPlace;
      if (checked) number = 5;
    }
    HostStat before;
    ASSERT_EQ(real_host().stat(dir.at("AREA.RPT"), &before), 0);
    fh.fail_at(fh.operations() + static_cast<long>(k) + 1, EIO);
    try {
      run(nullptr);
      ADD_FAILURE() << "no fatal end at " << label;
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.kind, RunEnd::Kind::kFatal) << label;
      EXPECT_EQ(end.error.number, number) << label;
      EXPECT_EQ(end.site, want) << label;
    }
    EXPECT_TRUE(fh.injected()) << label;
    // The board still shows a whole bulletin, and nothing else is left: the
    // old one, unless the failure came after the rename.
    EXPECT_EQ(testkit::read_file(dir.at("AREA.RPT")), first) << label;
    HostStat after;
    ASSERT_EQ(real_host().stat(dir.at("AREA.RPT"), &after), 0);
    EXPECT_EQ(after.inode == before.inode && after.device == before.device, k <= renamed) << label;
    EXPECT_EQ(testkit::list_dir(dir.path()), (std::vector<std::string>{"AREA.RPT"})) << label;
  }
}

}  // namespace
}  // namespace zorvane
