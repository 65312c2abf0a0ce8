// The options through a whole run of the real binary, on a small board of
// three areas in a temporary directory.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;
using testkit::Result;
using testkit::run_binary;
using Rows = std::vector<std::pair<std::string, int>>;

// CONFIG.BBS with empty paths (the current directory is searched), one
// definition file, and the areas ALPHA, BETA and GAMMA under areas/.
void write_board(const testkit::TempDir& dir) {
  testkit::write_file(dir.at("CONFIG.BBS"), testkit::config_bytes({}));
  testkit::write_file(dir.at("FILE1.DEF"),
                      "ALPHA;Alpha files;AREAS\\ALPHA\r\n"
                      "BETA;Beta files;AREAS\\BETA\r\n"
                      "GAMMA;Gamma files;AREAS\\GAMMA\r\n");
  testkit::write_file(dir.at("areas/alpha/ALPHA.DIR"),
                      testkit::dir_bytes({{.name = "ALPHA1.ZIP", .desc = "First alpha", .times = 5},
                                          {.name = "ALPHA2.ZIP", .desc = "Second alpha", .times = 3}}));
  testkit::write_file(dir.at("areas/beta/BETA.DIR"),
                      testkit::dir_bytes({{.name = "BETA1.ZIP", .desc = "Only beta", .times = 7}}));
  testkit::write_file(dir.at("areas/gamma/GAMMA.DIR"),
                      testkit::dir_bytes({{.name = "GAMMA1.ZIP", .desc = "Only gamma", .times = 9}}));
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(OptionsE2E, InvalidParameterShowsUsageOnScreenOnly) {
  testkit::TempDir dir;
  write_board(dir);
  // -p and -f came first, but nothing reaches the printer or a file; the
  // second of -f and -e is the one refused.
  Result r = run_binary({"-p", "-f=out.txt", "-E=x", "-b"}, dir.path(),
                        {{"ZORVANE_PRINTER", dir.at("lpt.txt")}}, "/opt/bbs/REPORTS.EXE");
  EXPECT_EQ(r.exit_code, 1);
  const std::string want = crlf_lines({
      "",
      "REPORTS - Zorvane, Ver. 1.00",
      "",
      "Invalid Parameter - -E=x",
      "",
      "Usage: REPORTS [-nnn] [-b] [-cf] [-cs] [-d] [-e=ccc] [-f=path\\filename.ext]",
      "               [-i=path] [-l=name] [-l=@filename.ext] [-n] [-p] [-s]",
      "",
      "REPORTS reads Searchlight .DIR files to determine the most often downloaded",
      "files and reports them.  It works with versions 1.74 and later.  The default",
      "is to report the top ten downloads for all files to the screen.  The",
      "program's actions can be modified as follows:",
      "",
      "[-nnn]                     Indicates the number of entries to report (max. 100)",
      "[-b]                       Include .DIR description at bottom of report",
      "[-cf]                      Include color codes to file",
      "[-cs]                      Include color codes to screen",
      "[-d]                       Generates a report for each .DIR file",
      "[-e=ccc]                   Create a separate report (dirname.ccc) for each .DIR",
      "[-f=path\\filename.ext]     Routes the report to a file",
      "[-i=path]                  Indicates the path of CONFIG.BBS file",
      "[-l=name]                  Only run on this directory name",
      "[-l=@filename.ext]         Only run on those directories listed, (max. 100)",
      "[-n]                       Do not generate a global report",
      "[-p]                       Routes the report to the printer",
      "[-s]                       Reports the most download since last report",
  });
  EXPECT_EQ(r.out, want);
  EXPECT_FALSE(testkit::file_exists(dir.at("out.txt")));
  EXPECT_FALSE(testkit::file_exists(dir.at("lpt.txt")));

  // A list file that cannot be opened is named whole; the line of options
  // under "Usage: " follows the program's name.
  r = run_binary({"-l=@Missing"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out.rfind(crlf_lines({"", "zorvane - Zorvane, Ver. 1.00", "",
                                    "Invalid Parameter - -l=@Missing", ""}) +
                            "Usage: zorvane [-nnn]",
                        0),
            0u)
      << r.out;
  EXPECT_TRUE(has(r.out, "\r\n               [-i=path] [-l=name]")) << r.out;
}

TEST(OptionsE2E, ReportFileWithAndWithoutColorCodes) {
  testkit::TempDir dir;
  write_board(dir);
  const std::string banner_codes = crlf_lines({"", "\\RD\\IV\\WHzorvane - Zorvane, Ver. 1.00\\NO", ""});

  // Codes removed on both: the file gets exactly the screen's lines. An
  // existing file of that name, in any case, is emptied and reused.
  testkit::write_file(dir.at("Out.Txt"), std::string(5000, 'x'));
  Result r = run_binary({"-f=out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  std::string file = testkit::read_file(dir.at("Out.Txt"));
  EXPECT_EQ(file, r.out);
  EXPECT_EQ(file.rfind(crlf_lines({"", "zorvane - Zorvane, Ver. 1.00", ""}), 0), 0u) << file;
  EXPECT_FALSE(file.ends_with("\\NO\r\n")) << file;

  // Codes kept on both: again the same lines, "\NO" last on each.
  r = run_binary({"-cs", "-cf", "-f=out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  file = testkit::read_file(dir.at("Out.Txt"));
  EXPECT_FALSE(testkit::file_exists(dir.at("OUT.TXT")));
  EXPECT_EQ(file, r.out);
  EXPECT_EQ(file.rfind(banner_codes, 0), 0u) << file;
  EXPECT_TRUE(file.ends_with("\r\n\\NO\r\n")) << file;

  // Codes to the file only.
  r = run_binary({"-cf", "-f=out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  file = testkit::read_file(dir.at("Out.Txt"));
  EXPECT_EQ(file.rfind(banner_codes, 0), 0u) << file;
  EXPECT_TRUE(file.ends_with("\r\n\\NO\r\n")) << file;
  EXPECT_FALSE(has(r.out, "\\")) << r.out;
}

TEST(OptionsE2E, PrinterGetsEveryLineThenFormFeed) {
  testkit::TempDir dir;
  write_board(dir);
  const std::string lpt = dir.at("lpt.txt");
  // Without -p the printer is never reached.
  Result r = run_binary({}, dir.path(), {{"ZORVANE_PRINTER", lpt}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(testkit::file_exists(lpt));

  // The printer keeps the codes, as the screen does with -cs; the screen's
  // last "\NO" is its own, the printer's end is a form feed and a line end.
  r = run_binary({"-P", "-cs"}, dir.path(), {{"ZORVANE_PRINTER", lpt}});
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_TRUE(r.out.ends_with("\\NO\r\n")) << r.out;
  std::string screen = r.out.substr(0, r.out.size() - 5);
  EXPECT_EQ(testkit::read_file(lpt), screen + "\f\r\n");
}

TEST(OptionsE2E, ConfigFromMappedDrive) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("c/sl/CONFIG.BBS"), testkit::config_bytes({}));
  testkit::make_dirs(dir.at("work"));
  testkit::write_file(dir.at("c/CONFIG.BBS"), testkit::config_bytes({}));
  const std::vector<std::pair<std::string, std::string>> env = {{"ZORVANE_DRIVE_C", dir.at("c")}};
  const std::string banner = crlf_lines({"", "zorvane - Zorvane, Ver. 1.00", ""});
  for (const char* param : {"-i=C:", "-i=c:\\", "-i=c:\\sl", "-I=C:\\SL\\"}) {
    Result r = run_binary({param}, dir.at("work"), env);
    // Found and read; the board lists no area, so the run ends with exit 1.
    EXPECT_EQ(r.exit_code, 1) << param;
    EXPECT_TRUE(has(r.err, "error: no FILE*.DEF definition file")) << param << r.err;
    EXPECT_EQ(r.out.rfind(banner, 0), 0u) << param << r.out;
  }
  // Not in the current directory, and not on an unmapped drive.
  Result r = run_binary({"-i="}, dir.at("work"), env);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(has(r.out, "CONFIG.BBS")) << r.out;
  r = run_binary({"-i=D:"}, dir.at("work"), env);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(has(r.out, "D:\\CONFIG.BBS")) << r.out;
}

TEST(OptionsE2E, NoGlobalReport) {
  testkit::TempDir dir;
  write_board(dir);
  // -n alone: nothing is ranked, only the banner is written.
  Result r = run_binary({"-n"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, crlf_lines({"", "zorvane - Zorvane, Ver. 1.00", ""}));

  r = run_binary({}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(has(r.out, "(Global)") && has(r.out, "GAMMA1.ZIP")) << r.out;
  EXPECT_FALSE(has(r.out, "(ALPHA)")) << r.out;

  // -n -d: the areas' own reports, no global one.
  r = run_binary({"-n", "-d"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  for (const char* part : {"(ALPHA)", "(BETA)", "(GAMMA)", "ALPHA1.ZIP", "GAMMA1.ZIP"}) {
    EXPECT_TRUE(has(r.out, part)) << part << r.out;
  }
  EXPECT_FALSE(has(r.out, "(Global)")) << r.out;
}

TEST(OptionsE2E, NameListFileRestrictsAreas) {
  testkit::TempDir dir;
  write_board(dir);
  // A CR LF line, a line ended by a lone LF, and a name after the Ctrl-Z.
  testkit::write_file(dir.at("pick.lst"), "alpha\r\nc:\\x\\beta.dir\n\x1Agamma\r\n");
  Result r = run_binary({"-l=@pick"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(has(r.out, "ALPHA1.ZIP")) << r.out;
  for (const char* part : {"(ALPHA)", "(BETA)", "(Global)", "ALPHA2.ZIP", "BETA1.ZIP"}) {
    EXPECT_TRUE(has(r.out, part)) << part << r.out;
  }
  EXPECT_FALSE(has(r.out, "GAMMA")) << r.out;

  // -l=name and a list file add up.
  testkit::write_file(dir.at("more.txt"), "Gamma");
  r = run_binary({"-l=beta", "-l=@more.txt", "-n"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(has(r.out, "(BETA)")) << r.out;
  EXPECT_TRUE(has(r.out, "(GAMMA)")) << r.out;
  EXPECT_FALSE(has(r.out, "ALPHA")) << r.out;
}

TEST(OptionsE2E, PerAreaReportFiles) {
  testkit::TempDir dir;
  write_board(dir);
  for (const std::string ext : {"rpt", ""}) {
    Result r = run_binary({"-e=" + ext, "-cf"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << ext;
    std::string suffix = ext.empty() ? "" : ".RPT";
    std::string global = dir.at("Global" + suffix);
    ASSERT_TRUE(testkit::file_exists(global)) << ext;
    std::string alpha = testkit::read_file(dir.at("ALPHA" + suffix));
    std::string all = testkit::read_file(global);
    EXPECT_TRUE(has(alpha, "(ALPHA)") && has(alpha, "ALPHA1.ZIP")) << alpha;
    EXPECT_FALSE(has(alpha, "BETA1.ZIP")) << alpha;
    EXPECT_TRUE(has(all, "(Global)") && has(all, "ALPHA1.ZIP") && has(all, "GAMMA1.ZIP")) << all;
    // The banner reaches the screen only; each file ends with its own "\NO".
    EXPECT_FALSE(has(alpha, "Ver. 1.00") || has(all, "Ver. 1.00"));
    EXPECT_TRUE(alpha.ends_with("\r\n\\NO\r\n") && all.ends_with("\r\n\\NO\r\n"));
    EXPECT_TRUE(testkit::file_exists(dir.at("BETA" + suffix)) && testkit::file_exists(dir.at("GAMMA" + suffix)));
    EXPECT_TRUE(has(r.out, "GAMMA1.ZIP")) << r.out;
  }
}

TEST(OptionsE2E, HistoryModeTwiceInARow) {
  testkit::TempDir dir;
  write_board(dir);
  // First history run: no history yet, every counter counts whole.
  Result r = run_binary({"-s"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(testkit::report_rows(r.out, "Global"),
            (Rows{{"GAMMA1.ZIP", 9}, {"BETA1.ZIP", 7}, {"ALPHA1.ZIP", 5}, {"ALPHA2.ZIP", 3}}))
      << r.out;
  EXPECT_TRUE(testkit::file_exists(dir.at("areas/alpha/ALPHA.DLS")));
  EXPECT_TRUE(testkit::file_exists(dir.at("areas/gamma/GAMMA.DLS")));

  // Second run at once: nothing was downloaded in between.
  r = run_binary({"-s"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  for (const char* name : {"ALPHA1.ZIP", "ALPHA2.ZIP", "BETA1.ZIP", "GAMMA1.ZIP"}) {
    EXPECT_FALSE(has(r.out, name)) << name << r.out;
  }

  // Two more downloads of ALPHA1: only they count.
  testkit::write_file(dir.at("areas/alpha/ALPHA.DIR"),
                      testkit::dir_bytes({{.name = "ALPHA1.ZIP", .desc = "First alpha", .times = 7},
                                          {.name = "ALPHA2.ZIP", .desc = "Second alpha", .times = 3}}));
  r = run_binary({"-s"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(testkit::report_rows(r.out, "Global"), (Rows{{"ALPHA1.ZIP", 2}})) << r.out;

  // An all-time run in between leaves the history alone.
  std::string saved = testkit::read_file(dir.at("areas/alpha/ALPHA.DLS"));
  r = run_binary({}, dir.path());
  // ALPHA1.ZIP and BETA1.ZIP tie at 7: the one scanned first ranks first.
  EXPECT_EQ(testkit::report_rows(r.out, "Global"),
            (Rows{{"GAMMA1.ZIP", 9}, {"ALPHA1.ZIP", 7}, {"BETA1.ZIP", 7}, {"ALPHA2.ZIP", 3}}))
      << r.out;
  EXPECT_EQ(testkit::read_file(dir.at("areas/alpha/ALPHA.DLS")), saved);

  // -s -n reports nothing but still takes in the new downloads of BETA1.
  testkit::write_file(dir.at("areas/beta/BETA.DIR"),
                      testkit::dir_bytes({{.name = "BETA1.ZIP", .desc = "Only beta", .times = 9}}));
  r = run_binary({"-s", "-n"}, dir.path());
  EXPECT_EQ(r.out, crlf_lines({"", "zorvane - Zorvane, Ver. 1.00", ""}));
  r = run_binary({"-s"}, dir.path());
  EXPECT_FALSE(has(r.out, "BETA1.ZIP")) << r.out;
}

// --help and --version are answered before anything else is read, even a
// DOSBox configuration that cannot be; a long option that is not one is an
// invalid parameter as any other.
TEST(OptionsE2E, LongOptionsHelpVersionAndRefusals) {
  testkit::TempDir dir;
  write_board(dir);
  const std::vector<std::pair<std::string, std::string>> env = {{"ZORVANE_DOSBOX_CONF", dir.at("missing.conf")}};
  Result version = run_binary({"-x", "--version"}, dir.path(), env);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, crlf_lines({"zorvane 1.0.0", "Licence: MIT, Copyright (c) 2026 the Zorvane authors; see LICENSE"}));
  EXPECT_EQ(version.err, "");
  Result help = run_binary({"--help"}, dir.path(), env);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: zorvane [-nnn]")) << help.out;
  EXPECT_TRUE(has(help.out, "[--json=file]")) << help.out;
  EXPECT_EQ(help.err, "");
  for (const std::string bad : {"--", "--verbose", "--json=", "--Help"}) {
    Result r = run_binary({bad}, dir.path());
    EXPECT_EQ(r.exit_code, 1) << bad;
    EXPECT_TRUE(has(r.out, "Invalid Parameter - " + bad + "\r\n")) << bad;
    EXPECT_FALSE(has(r.out, "--json=file")) << bad << ": the classic usage text is unchanged";
    EXPECT_TRUE(has(r.err, "--json=FILE")) << bad << ": " << r.err;
  }
}

}  // namespace
}  // namespace zorvane
