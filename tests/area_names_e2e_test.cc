// Areas whose definition lines could take a run astray, through the real
// binary, each case on a small board of its own: one area listed twice
// under two spellings of its folder (scanned, and counted, once), and area
// names that would put a per-report file (-e=) outside the current
// directory (no such file; the report still reaches the screen).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/history_board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

namespace fs = std::filesystem;
using testkit::crlf_lines;
using testkit::HistoryBoard;
using Rows = std::vector<std::pair<std::string, int>>;

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<std::string> report_names(const std::string& out) {
  std::vector<std::string> names;
  for (const testkit::Report& r : testkit::parse_reports(out)) names.push_back(r.name);
  return names;
}

// --- One area, two spellings of its folder.

struct Spelling {
  const char* name;
  const char* second_line;  // the second definition line of area AREA0's folder
  const char* err;          // standard error, the board's root as @ROOT@ ("" for none)
};

const Spelling kSpellings[] = {
    {"LowerCase", "AREA0;Area zero again;c:\\files\\area0\\",
     "zorvane: warning: area AREA0 skipped: its directory file c:\\files\\area0\\AREA0.DIR "
     "(@ROOT@/FILES/AREA0/AREA0.DIR) was scanned already under another spelling\n"},
    {"DotDot", "AREA0;Area zero again;C:\\FILES\\BETA\\..\\AREA0\\",
     "zorvane: warning: area AREA0 skipped: its directory file C:\\FILES\\BETA\\..\\AREA0\\AREA0.DIR "
     "(@ROOT@/FILES/BETA/../AREA0/AREA0.DIR) was scanned already under another spelling\n"},
    {"Dot", "AREA0;Area zero again;C:\\FILES\\.\\AREA0\\",
     "zorvane: warning: area AREA0 skipped: its directory file C:\\FILES\\.\\AREA0\\AREA0.DIR "
     "(@ROOT@/FILES/./AREA0/AREA0.DIR) was scanned already under another spelling\n"},
    {"Slashes", "AREA0;Area zero again;C:/FILES/AREA0/",
     "zorvane: warning: area AREA0 skipped: its directory file C:/FILES/AREA0/\\AREA0.DIR "
     "(@ROOT@/FILES/AREA0/AREA0.DIR) was scanned already under another spelling\n"},
    {"NameInLowerCase", "area0;Area zero again;C:\\FILES\\AREA0\\",
     "zorvane: warning: area area0 skipped: its directory file C:\\FILES\\AREA0\\area0.DIR "
     "(@ROOT@/FILES/AREA0/AREA0.DIR) was scanned already under another spelling\n"},
    // The same spelling once its final "\" is added: the same area, passed over without a word.
    {"NoFinalBackslash", "AREA0;Area zero again;C:\\FILES\\AREA0", ""},
};

void PrintTo(const Spelling& c, std::ostream* os) { *os << c.name; }

class TwoSpellings : public testing::TestWithParam<Spelling> {};

TEST_P(TwoSpellings, HistoryRunScansTheAreaOnceAndCountsItOnce) {
  const Spelling& c = GetParam();
  HistoryBoard board(
      {{.name = "AREA0",
        .files = {{.name = "ZERO.ZIP", .desc = "Zero", .times = 30},
                  {.name = "NOUGHT.ZIP", .desc = "Nought", .times = 8}},
        .old = {{"ZERO.ZIP", 10}, {"NOUGHT.ZIP", 5}}},
       {.name = "BETA", .files = {{.name = "B.ZIP", .desc = "Bee", .times = 9}}, .old = {{"B.ZIP", 2}}}},
      "SPELLING BOARD");
  // The second spelling comes after BETA, so that the area's new history
  // is already in place when it is met.
  testkit::write_file(board.def_file(), crlf_lines({"AREA0;Area zero;C:\\FILES\\AREA0\\",
                                                    "BETA;Bees;C:\\FILES\\BETA\\", c.second_line}));
  testkit::Result r = testkit::run_binary({"-s", "-d"}, board.root(), board.env());
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // No second, empty report of AREA0.
  EXPECT_EQ(report_names(r.out), (std::vector<std::string>{"AREA0", "BETA", "Global"})) << r.out;
  EXPECT_EQ(testkit::report_rows(r.out, "AREA0"), (Rows{{"ZERO.ZIP", 20}, {"NOUGHT.ZIP", 3}}));
  EXPECT_EQ(testkit::report_rows(r.out, "Global"),
            (Rows{{"ZERO.ZIP", 20}, {"B.ZIP", 7}, {"NOUGHT.ZIP", 3}}));
  EXPECT_EQ(replace_all(r.err, board.root(), "@ROOT@"), c.err);
  EXPECT_EQ(testkit::read_file(board.dls_path(0)), board.new_dls(0));
  EXPECT_EQ(testkit::list_dir(board.folder(0)),
            (std::vector<std::string>{"AREA0.DIR", "AREA0.DLS"}));

  // The next run finds nothing new under either spelling.
  testkit::Result again = testkit::run_binary({"-s", "-d"}, board.root(), board.env());
  EXPECT_EQ(again.exit_code, 0) << again.out;
  EXPECT_EQ(report_names(again.out), (std::vector<std::string>{"AREA0", "BETA", "Global"})) << again.out;
  EXPECT_EQ(testkit::report_rows(again.out, "Global"), Rows{});
  EXPECT_EQ(testkit::read_file(board.dls_path(0)), board.new_dls(0));
}

INSTANTIATE_TEST_SUITE_P(Spellings, TwoSpellings, testing::ValuesIn(kSpellings),
                         [](const testing::TestParamInfo<Spelling>& p) {
                           return std::string(p.param.name);
                         });

// --- Area names that would place their report file (-e=, --ansi=) elsewhere.

struct StrayName {
  const char* name;      // the test's name
  const char* area;      // the area's name in the definition line (at most 8 characters)
  const char* dir_file;  // where its .DIR lies, relative to the board's root
  const char* stray;     // where its report file would land, relative to the root ("/..." absolute)
  // Whether its report's title names it whole on the screen: without colour
  // codes, a backslash and the two characters after it are taken out.
  bool titled = true;
};

// Runs start in SL/BULL; drive A: is the board's ADRIVE folder.
const StrayName kStrayNames[] = {
    {"ParentSlash", "../X", "FILES/X.DIR", "SL/X.TXT"},
    {"ParentBackslash", "..\\X", "FILES/X.DIR", "SL/X.TXT", false},
    {"SubFolder", "SUB\\X", "FILES/EVIL/SUB/X.DIR", "SL/BULL/SUB/X.TXT", false},
    {"Absolute", "/tmp/Z9Q", "FILES/EVIL/tmp/Z9Q.DIR", "/tmp/Z9Q.TXT"},
    {"OtherDrive", "A:B", "FILES/EVIL/A:B.DIR", "ADRIVE/B.TXT"},
    {"DriveRelative", "C:X", "FILES/EVIL/C:X.DIR", "X.TXT"},
    {"Dot", ".", "FILES/EVIL/..DIR", "SL/BULL/..TXT"},
    {"DotDot", "..", "FILES/EVIL/...DIR", "SL/BULL/...TXT"},
};

// Every path under `root`, relative to it.
std::set<std::string> tree(const std::string& root) {
  std::set<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(root))
    paths.insert(fs::relative(e.path(), root).string());
  return paths;
}

void PrintTo(const StrayName& c, std::ostream* os) { *os << c.name; }

class StrayReportNames : public testing::TestWithParam<StrayName> {};

TEST_P(StrayReportNames, NoReportFileOutsideTheCurrentDirectoryButTheReportOnTheScreen) {
  const StrayName& c = GetParam();
  testkit::TempDir dir;
  testkit::ConfigSpec config;
  config.sysname = "STRAY BOARD";
  config.progpath = "C:\\SL\\";
  testkit::write_file(dir.at("SL/CONFIG.BBS"), testkit::config_bytes(config));
  testkit::write_file(dir.at("SL/FILE1.DEF"),
                      crlf_lines({"GOOD;Good area;C:\\FILES\\GOOD\\",
                                  std::string(c.area) + ";Stray area;C:\\FILES\\EVIL\\"}));
  testkit::write_file(dir.at("FILES/GOOD/GOOD.DIR"),
                      testkit::dir_bytes({{.name = "GOOD.ZIP", .desc = "Good", .times = 4}}));
  testkit::write_file(dir.at(c.dir_file),
                      testkit::dir_bytes({{.name = "STRAY.ZIP", .desc = "Stray", .times = 6}}));
  // Folders where a stray report file could be created, so that only the
  // program's refusal keeps it out.
  testkit::make_dirs(dir.at("FILES/EVIL"));  // the area's own folder, which its name leads out of
  testkit::make_dirs(dir.at("SL/BULL/SUB"));
  testkit::make_dirs(dir.at("ADRIVE"));
  const std::string stray = c.stray[0] == '/' ? std::string(c.stray) : dir.at(c.stray);
  const std::string stray_ansi = stray.substr(0, stray.size() - 3) + "ANS";  // the same place for --ansi=
  for (const std::string& p : {stray, stray_ansi}) {
    if (c.stray[0] == '/' && testkit::file_exists(p)) GTEST_SKIP() << p << " exists already";
  }
  const std::set<std::string> before = tree(dir.path());

  testkit::Result r = testkit::run_binary(
      {"-e=TXT", "--ansi=ANS", "-i=C:\\SL\\"}, dir.at("SL/BULL"),
      {{"ZORVANE_DRIVE_C", dir.path()}, {"ZORVANE_DRIVE_A", dir.at("ADRIVE")}});
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(testkit::file_exists(stray)) << stray;
  EXPECT_FALSE(testkit::file_exists(stray_ansi)) << stray_ansi;
  std::set<std::string> added;
  for (const std::string& p : tree(dir.path())) {
    if (!before.count(p)) added.insert(p);
  }
  EXPECT_EQ(added, (std::set<std::string>{"SL/BULL/GOOD.TXT", "SL/BULL/Global.TXT", "SL/BULL/GOOD.ANS",
                                          "SL/BULL/Global.ANS"}));
  // The area's report on the screen: its description, and its one entry,
  // which the global report lists too.
  const std::string entry = "  1 STRAY.ZIP      1.0K   6  01-01-90  Stray\r\n";
  EXPECT_NE(r.out.find("Stray area\r\n\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(entry), r.out.rfind(entry)) << r.out;
  if (c.titled) {
    EXPECT_EQ(testkit::report_rows(r.out, c.area), (Rows{{"STRAY.ZIP", 6}})) << r.out;
    EXPECT_EQ(report_names(r.out), (std::vector<std::string>{"GOOD", c.area, "Global"}));
  }
  EXPECT_EQ(r.err, "zorvane: warning: area " + std::string(c.area) +
                       ": no report file written: its name holds \\, / or :, or is . or .., "
                       "which would place the file outside the current directory\n"
                       "zorvane: warning: area " + std::string(c.area) +
                       ": no ANSI report file written: its name holds \\, / or :, or is . or .., "
                       "which would place the file outside the current directory\n");
  EXPECT_EQ(report_names(testkit::read_file(dir.at("SL/BULL/Global.TXT"))),
            std::vector<std::string>{"Global"});
  EXPECT_EQ(testkit::report_rows(testkit::read_file(dir.at("SL/BULL/Global.TXT")), "Global"),
            (Rows{{"STRAY.ZIP", 6}, {"GOOD.ZIP", 4}}));
  if (c.stray[0] == '/') {
    ::unlink(stray.c_str());
    ::unlink(stray_ansi.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Names, StrayReportNames, testing::ValuesIn(kStrayNames),
                         [](const testing::TestParamInfo<StrayName>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace zorvane
