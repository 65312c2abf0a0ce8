// Ordinary slips in setting up a board, through the real binary on a board
// laid out as under DOSBox (drive C: is the board's root). Standard output
// must stay exactly what the program wrote before it had diagnostics (kept
// in tests/expected/diagnostics/, with the run's date and the board's root
// as placeholders), the exit code too; standard error must name the slip.
// ZORVANE_RECORD_EXPECTED=DIR writes the standard output of each case there
// instead of comparing it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;
using testkit::Result;
using Env = std::vector<std::pair<std::string, std::string>>;

// C:\SL\CONFIG.BBS whose program path is C:\SL\, C:\SL\FILE1.DEF with the
// areas GAMES and UTILS under C:\FILES\, each with a history file.
void write_board(const testkit::TempDir& dir) {
  // Only the board's name and program path are set here; the other fields keep what ConfigSpec
  // gives them.
  testkit::ConfigSpec c;
  c.sysname = "SLIP BOARD";
  c.progpath = "C:\\SL\\";
  testkit::write_file(dir.at("SL/CONFIG.BBS"), testkit::config_bytes(c));
  // Each line is name;description;directory. The area's directory file is that directory plus the
  // name and .DIR, so GAMES is looked up as C:\FILES\GAMES\GAMES.DIR, which has to agree with the
  // host paths written below.
  testkit::write_file(dir.at("SL/FILE1.DEF"),
                      crlf_lines({"GAMES;Games and diversions;C:\\FILES\\GAMES\\", "UTILS;Utilities;C:\\FILES\\UTILS\\"}));
  // CHESS.ZIP has a record in the history written below (10 against 40 here) and DOOM.ZIP has
  // none, so the area covers both a file with an earlier count and one without. The
  // history_cut_short_read case builds on this.
  testkit::write_file(dir.at("FILES/GAMES/GAMES.DIR"),
                      testkit::dir_bytes({{.name = "CHESS.ZIP", .desc = "Chess", .times = 40},
                                          {.name = "DOOM.ZIP", .desc = "Doom", .times = 90}}));
  testkit::write_file(dir.at("FILES/UTILS/UTILS.DIR"),
                      testkit::dir_bytes({{.name = "PKZIP.EXE", .desc = "Zip", .times = 70}}));
  testkit::write_file(dir.at("FILES/GAMES/GAMES.DLS"), testkit::dls_bytes({{"CHESS.ZIP", 10}}));
  // Writing the file sets its time to now, so the fixed time has to be put on afterwards. It keeps
  // the age of the history from depending on when the tests run.
  testkit::set_mtime(dir.at("FILES/GAMES/GAMES.DLS"), 2026, 12, 1);
  testkit::write_file(dir.at("FILES/UTILS/UTILS.DLS"), testkit::dls_bytes({{"PKZIP.EXE", 60}}));
  testkit::set_mtime(dir.at("FILES/UTILS/UTILS.DLS"), 2026, 12, 1);
}

// One run of the binary: what to change on the board, how to start it and what must come out. The
// rows use designated initializers, which C++20 accepts only in the order of declaration, so
// moving a field here means reordering the rows; fields left out take the defaults below.
struct Case {
  // Ends up in the GoogleTest test name as well, so it has to be unique and made of letters,
  // digits and underscores only.
  const char* name;                     // also the expected file's name
  std::vector<std::string> args;
  const char* cwd = "SL";               // relative to the board's root
  bool map_c = true;                    // ZORVANE_DRIVE_C is the board's root
  // Runs on the finished board just before the launch, so it may overwrite files, change modes or
  // append to the environment. Null leaves the board as write_board made it.
  std::function<void(const testkit::TempDir&, Env&)> setup = nullptr;
  // Root is not held back by mode bits: a case that takes away permissions with chmod would then
  // succeed in opening or creating the file, and the expected "Permission denied" would not
  // appear.
  bool unprivileged = false;            // as user nobody when run as root
  int exit_code = 0;
  // Given without line ends and in the order they are printed. The whole stream is compared, so an
  // empty list demands that nothing at all is written there.
  std::vector<std::string> err = {};    // the lines on standard error, the board's root as @ROOT@
};

// Today's local date in the form that is looked for in the reports. tm_mon counts from 0 and
// tm_year from 1900, so 1 December 2026 is held as 11, 1 and 126 and becomes "12-01-26".
std::string today_mm_dd_yy() {
  time_t now = ::time(nullptr);
  struct tm tm;
  ::localtime_r(&now, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", (tm.tm_mon + 1) % 100, tm.tm_mday % 100, tm.tm_year % 100);
  return buf;
}

// `text` with every `from` replaced by `to`.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the text just put in, so a `to` that contains `from` is not replaced
  // again: "aba" with "a" to "aa" becomes "aabaa" and the loop ends. An empty `from` is found at
  // every position and would never finish, hence the check for it.
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The table is built on the first call and lives until the program ends, so it is ready whenever
// the suite is instantiated. A new row also needs its file NAME.out in
// tests/expected/diagnostics/, which a run with ZORVANE_RECORD_EXPECTED can produce.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {.name = "drive_not_mapped", .args = {}, .map_c = false, .exit_code = 1,
       .err = {"zorvane: warning: system path C:\\SL\\ of CONFIG.BBS: drive C: is not mapped (set ZORVANE_DRIVE_C, or mount it in the DOSBox configuration named by ZORVANE_DOSBOX_CONF)",
               "zorvane: warning: area GAMES skipped: cannot open its directory file C:\\FILES\\GAMES\\GAMES.DIR: drive C: is not mapped (set ZORVANE_DRIVE_C, or mount it in the DOSBox configuration named by ZORVANE_DOSBOX_CONF)",
               "zorvane: warning: area UTILS skipped: cannot open its directory file C:\\FILES\\UTILS\\UTILS.DIR: drive C: is not mapped (set ZORVANE_DRIVE_C, or mount it in the DOSBox configuration named by ZORVANE_DOSBOX_CONF)",
               "zorvane: error: every area the definition files list was skipped (see the warnings above), so no area was scanned; searched: C:\\SL\\ (drive C: is not mapped (set ZORVANE_DRIVE_C, or mount it in the DOSBox configuration named by ZORVANE_DOSBOX_CONF)), (the current directory) (@ROOT@/SL); no report file was replaced"}},
      {.name = "area_on_unmapped_drive",
       .args = {"-d"},
       .setup = [](const testkit::TempDir& d, Env&) {
         // A further definition file adds a third area beside GAMES and UTILS. Nothing maps D:, so
         // this area alone is skipped, and the exit code stays 0 because the other two are still
         // there to scan.
         testkit::write_file(d.at("SL/FILE2.DEF"), crlf_lines({"CDROM;Disc;D:\\CDROM\\"}));
       },
       .err = {"zorvane: warning: area CDROM skipped: cannot open its directory file D:\\CDROM\\CDROM.DIR: drive D: is not mapped (set ZORVANE_DRIVE_D, or mount it in the DOSBox configuration named by ZORVANE_DOSBOX_CONF)"}},
      {.name = "area_folder_missing",
       .args = {"-d"},
       .setup = [](const testkit::TempDir& d, Env&) {
         // FILES/GONE is deliberately not created: the drive is mapped but the directory below it
         // is absent, which must give a different reason than an unmapped drive.
         testkit::write_file(d.at("SL/FILE2.DEF"), crlf_lines({"GONE;Gone away;C:\\FILES\\GONE\\"}));
       },
       .err = {"zorvane: warning: area GONE skipped: cannot open its directory file C:\\FILES\\GONE\\GONE.DIR (@ROOT@/FILES/GONE): no directory FILES\\GONE under @ROOT@"}},
      {.name = "dir_is_a_directory",
       .args = {"-d"},
       .setup = [](const testkit::TempDir& d, Env&) {
         testkit::write_file(d.at("SL/FILE2.DEF"), crlf_lines({"ODD;Odd one;C:\\FILES\\ODD\\"}));
         // ODD.DIR itself is made as a directory, so the name is found on the host and only its
         // kind is wrong.
         testkit::make_dirs(d.at("FILES/ODD/ODD.DIR"));
       },
       .err = {"zorvane: warning: area ODD skipped: cannot open its directory file C:\\FILES\\ODD\\ODD.DIR (@ROOT@/FILES/ODD/ODD.DIR): is a directory"}},
      {.name = "name_matches_no_area", .args = {"-l=NOSUCH"}, .exit_code = 1,
       .err = {"zorvane: warning: area name NOSUCH (-l=) matched no area of any definition file",
               "zorvane: error: no area of any definition file is named by -l=, so no area was scanned; no report file was replaced"}},
      {.name = "hundred_and_first_name",
       .args = {"-l=@NAMES"},
       .setup = [](const testkit::TempDir& d, Env&) {
         std::vector<std::string> names;
         for (int i = 1; i <= 100; ++i) names.push_back("N" + std::to_string(i));
         // GAMES is the 101st name, one past the limit of 100, and the only one that is a real
         // area. Dropping it leaves N1 to N100, which match nothing, so the run ends with 1. With
         // one filler fewer GAMES would be kept and the case would test nothing.
         names.push_back("GAMES");
         // The option says @NAMES without an extension; the list is found as NAMES.LST in the
         // current directory, which is SL here.
         testkit::write_file(d.at("SL/NAMES.LST"), crlf_lines(names));
       },
       .exit_code = 1,
       .err = {"zorvane: warning: area name GAMES ignored: at most 100 names are kept",
               "zorvane: warning: area names N1, N2, N3, N4, N5, N6, N7, N8, N9, N10, N11, N12, N13, N14, N15, N16, N17, N18, N19, N20, N21, N22, N23, N24, N25, N26, N27, N28, N29, N30, N31, N32, N33, N34, N35, N36, N37, N38, N39, N40, N41, N42, N43, N44, N45, N46, N47, N48, N49, N50, N51, N52, N53, N54, N55, N56, N57, N58, N59, N60, N61, N62, N63, N64, N65, N66, N67, N68, N69, N70, N71, N72, N73, N74, N75, N76, N77, N78, N79, N80, N81, N82, N83, N84, N85, N86, N87, N88, N89, N90, N91, N92, N93, N94, N95, N96, N97, N98, N99, N100 (-l=) matched no area of any definition file",
               "zorvane: error: no area of any definition file is named by -l=, so no area was scanned; no report file was replaced"}},
      {.name = "name_list_missing", .args = {"-l=@NOLIST"}, .exit_code = 1,
       .err = {"zorvane: error: invalid parameter -l=@NOLIST: cannot open the name list file NOLIST.LST (@ROOT@/SL/NOLIST.LST): no file NOLIST.LST in @ROOT@/SL"}},
      {.name = "sd_read_as_s", .args = {"-sd"},
       .err = {"zorvane: warning: -sd read as -s: the rest (\"d\") is ignored; give each option on its own"}},
      {.name = "nope_read_as_n", .args = {"-nope"},
       .err = {"zorvane: warning: -nope read as -n: the rest (\"ope\") is ignored; give each option on its own"}},
      {.name = "b_with_value", .args = {"-b=x", "-d"},
       .err = {"zorvane: warning: -b=x read as -b: the rest (\"=x\") is ignored; give each option on its own"}},
      {.name = "unwritable_area_folder",
       .args = {"-s"},
       .setup = [](const testkit::TempDir& d, Env&) { ::chmod(d.at("FILES/GAMES").c_str(), 0555); },
       .unprivileged = true,
       .exit_code = 5,
       .err = {"zorvane: error: creating a .$$$ successor file: C:\\FILES\\GAMES\\GAMES.$$$ (@ROOT@/FILES/GAMES/GAMES.$$$): Permission denied (area GAMES)"}},
      {.name = "unwritable_report_folder",
       .args = {"-e=TXT"},
       .setup = [](const testkit::TempDir& d, Env&) { ::chmod(d.at("SL").c_str(), 0555); },
       .unprivileged = true,
       .exit_code = 5,
       .err = {"zorvane: error: creating a per-report file (-e=): GAMES.TXT (@ROOT@/SL/GAMES.TXT): Permission denied (creating the new file beside it) (area GAMES)"}},
      {.name = "printer_device_missing",
       .args = {"-p"},
       .setup = [](const testkit::TempDir& d, Env& env) { env.push_back({"ZORVANE_PRINTER", d.at("no/such/lpt1")}); },
       .exit_code = 160,
       .err = {"zorvane: error: writing a line to the printer: the printer device (ZORVANE_PRINTER) @ROOT@/no/such/lpt1: No such file or directory"}},
      {.name = "lp_not_found",
       .args = {"-p"},
       .setup = [](const testkit::TempDir& d, Env& env) { env.push_back({"PATH", d.at("empty-bin")}); },
       .exit_code = 160,
       .err = {"zorvane: error: writing a line to the printer: lp (no ZORVANE_PRINTER is set) could not be started: No such file or directory"}},
      {.name = "config_on_unmapped_drive", .args = {"-i=D:\\SL\\"}, .exit_code = 1,
       .err = {"zorvane: error: cannot open the configuration file D:\\SL\\CONFIG.BBS: drive D: is not mapped (set ZORVANE_DRIVE_D, or mount it in the DOSBox configuration named by ZORVANE_DOSBOX_CONF); -i= names its directory"}},
      {.name = "config_drive_mapped_nowhere",
       .args = {"-i=C:\\SL\\"},
       .setup = [](const testkit::TempDir& d, Env& env) { env.push_back({"ZORVANE_DRIVE_C", d.at("nowhere")}); },
       .exit_code = 1,
       .err = {"zorvane: error: cannot open the configuration file C:\\SL\\CONFIG.BBS (@ROOT@/nowhere/SL): drive C: is mapped to @ROOT@/nowhere, which does not exist; -i= names its directory"}},
      {.name = "config_file_missing", .args = {"-i=C:\\SL\\OLD\\"}, .exit_code = 1,
       .err = {"zorvane: error: cannot open the configuration file C:\\SL\\OLD\\CONFIG.BBS (@ROOT@/SL/OLD): no directory SL\\OLD under @ROOT@; -i= names its directory"}},
      {.name = "area_named_global",
       .args = {"-e=TXT"},
       .setup = [](const testkit::TempDir& d, Env&) {
         // The area's name equals that of the global report apart from case, so with -e=TXT both
         // reports want the same file.
         testkit::write_file(d.at("SL/FILE2.DEF"), crlf_lines({"GLOBAL;All of it;C:\\FILES\\ALL\\"}));
         // Without a directory file the area would be skipped, no report would be made for it and
         // there would be no clash.
         testkit::write_file(d.at("FILES/ALL/GLOBAL.DIR"), testkit::dir_bytes({{.name = "ALL.ZIP", .desc = "All", .times = 3}}));
       },
       .err = {"zorvane: warning: reports GLOBAL and Global both go to Global.TXT (@ROOT@/SL/GLOBAL.TXT); "
               "the later replaces the earlier"}},
      {.name = "areas_differing_in_case",
       .args = {"-e=TXT"},
       .setup = [](const testkit::TempDir& d, Env&) {
         testkit::write_file(d.at("SL/FILE2.DEF"), crlf_lines({"games;More games;C:\\FILES\\MORE\\"}));
         // The area has a directory of its own, so it is a second area and not GAMES listed twice;
         // only the names of the two report files collide.
         testkit::write_file(d.at("FILES/MORE/games.DIR"), testkit::dir_bytes({{.name = "MORE.ZIP", .desc = "More", .times = 4}}));
       },
       .err = {"zorvane: warning: reports GAMES and games both go to games.TXT (@ROOT@/SL/GAMES.TXT); "
               "the later replaces the earlier"}},
      {.name = "history_unreadable",
       .args = {"-s"},
       .setup = [](const testkit::TempDir& d, Env&) {
         ::chmod(d.at("FILES/GAMES/GAMES.DLS").c_str(), 0);
         ::chmod(d.at("FILES/GAMES").c_str(), 0777);
       },
       .unprivileged = true,
       .exit_code = 5,
       .err = {"zorvane: warning: area GAMES: history file C:\\FILES\\GAMES\\GAMES.DLS (@ROOT@/FILES/GAMES/GAMES.DLS): "
               "Permission denied; it is kept, and the area's history cannot be rewritten",
               "zorvane: error: renaming a .$$$ file to .DLS: C:\\FILES\\GAMES\\GAMES.DLS (@ROOT@/FILES/GAMES/GAMES.DLS): "
               "Permission denied; it is kept, not replaced (area GAMES)"}},
      {.name = "history_cut_short_unread",
       .args = {"-s"},
       .setup = [](const testkit::TempDir& d, Env&) {
         // Four bytes after a whole record leave the file ending inside the next one. UTILS.DIR
         // lists just PKZIP.EXE, whose record stands before the tail, and the run is expected to
         // warn and still exit with 0.
         testkit::write_file(d.at("FILES/UTILS/UTILS.DLS"), testkit::dls_bytes({{"PKZIP.EXE", 60}}) + "PART");
         // The rewrite gave the file a new time, so the date from write_board is put back.
         testkit::set_mtime(d.at("FILES/UTILS/UTILS.DLS"), 2026, 12, 1);
       },
       .err = {"zorvane: warning: area UTILS: history file C:\\FILES\\UTILS\\UTILS.DLS (@ROOT@/FILES/UTILS/UTILS.DLS): "
               "the file ends inside a record; the records before it were used"}},
      {.name = "history_cut_short_read",
       .args = {"-s"},
       .setup = [](const testkit::TempDir& d, Env&) {
         // The same tail as in the case above, but DOOM.ZIP of this area has no record before it.
         // Here the expected result is an error with exit code 100 instead of a warning.
         testkit::write_file(d.at("FILES/GAMES/GAMES.DLS"), testkit::dls_bytes({{"CHESS.ZIP", 10}}) + "PART");
         testkit::set_mtime(d.at("FILES/GAMES/GAMES.DLS"), 2026, 12, 1);
       },
       .exit_code = 100,
       .err = {"zorvane: error: reading a .DLS history file: C:\\FILES\\GAMES\\GAMES.DLS (@ROOT@/FILES/GAMES/GAMES.DLS): "
               "the file ends inside a record (area GAMES)"}},
      {.name = "dosbox_conf_mounts_the_board",
       .args = {"-d"},
       .map_c = false,
       .setup = [](const testkit::TempDir& d, Env& env) {
         // The run starts in SL while this file lies in the board's root, so "mount c ." has to be
         // taken from the configuration's own directory; taken from SL, C:\FILES would not be
         // found and more warnings would appear. The imgmount is the third line, as the message
         // says.
         testkit::write_file(d.at("dosbox.conf"), crlf_lines({"[autoexec]", "mount c .", "imgmount d cd.iso -t iso"}));
         // With map_c false this configuration is the only thing that maps C:.
         env.push_back({"ZORVANE_DOSBOX_CONF", d.at("dosbox.conf")});
       },
       .err = {"zorvane: warning: DOSBox configuration @ROOT@/dosbox.conf, line 3: imgmount D: a disk image cannot be "
               "read from the host, so D: is not mapped"}},
      {.name = "dosbox_conf_missing",
       .args = {"-d"},
       .map_c = false,
       .setup = [](const testkit::TempDir& d, Env& env) { env.push_back({"ZORVANE_DOSBOX_CONF", d.at("dosbox.conf")}); },
       .exit_code = 1,
       .err = {"zorvane: error: cannot read the DOSBox configuration @ROOT@/dosbox.conf: No such file or directory; "
               "ZORVANE_DOSBOX_CONF names it"}},
      {.name = "report_file_folder_missing", .args = {"-f=C:\\NO\\REPORT.TXT"}, .exit_code = 1,
       .err = {"zorvane: error: cannot create the report file C:\\NO\\REPORT.TXT (@ROOT@/NO): no directory NO under @ROOT@"}},
  };
  return all;
}

// A case by its name, in test listings and failure messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state: each case makes its own temporary board in the test body, so cases can run in
// any order.
class Diagnostics : public testing::TestWithParam<Case> {};

// Builds the board, applies the case's slip, launches the binary and compares exit code and both
// streams after putting placeholders for what changes from run to run.
TEST_P(Diagnostics, StandardOutputAndExitCodeAsBefore) {
  const Case& c = GetParam();
  testkit::TempDir dir;
  write_board(dir);
  Env env;
  if (c.map_c) env.push_back({"ZORVANE_DRIVE_C", dir.path()});
  if (c.setup) c.setup(dir, env);
  // A case's own ZORVANE_DRIVE_C comes later, and replaces the board's.
  testkit::Launch how;
  how.args = c.args;
  how.cwd = dir.at(c.cwd);
  how.env = env;
  // The other user can reach the files only by passing through the board's root, so that directory
  // must be open to everyone; otherwise the run would fail there and not at the slip under test.
  if (c.unprivileged) {
    ::chmod(dir.path().c_str(), 0755);
    how.unprivileged = true;
    how.minimal_env = true;
  }
  Result r = testkit::launch(how);
  // A run that could not be started says nothing about the program, so the case is skipped with
  // the reason, and the macro returns before anything is compared or recorded.
  if (!r.not_started.empty()) GTEST_SKIP() << r.not_started;
  std::string out = replace_all(replace_all(r.out, today_mm_dd_yy(), "@DATE@"), dir.path(), "@ROOT@");
  const std::string expected_file = std::string(ZORVANE_SOURCE_DIR) + "/tests/expected/diagnostics/" + c.name + ".out";
  // The text recorded already has its placeholders, so it can serve as an expected file as it is.
  // Recording returns before the checks: in such a run neither the exit code nor standard error is
  // compared.
  if (const char* record = std::getenv("ZORVANE_RECORD_EXPECTED")) {
    testkit::write_file(std::string(record) + "/" + c.name + ".out", out);
    return;
  }
  // These checks do not stop at the first failure, so one run shows a wrong exit code together
  // with the differences in both streams.
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(out, testkit::read_file(expected_file));
  std::string want_err;
  for (const std::string& line : c.err) want_err += line + "\n";
  EXPECT_EQ(replace_all(r.err, dir.path(), "@ROOT@"), want_err);
}

// The last argument names each instance after its case instead of its index, as in
// Slips/Diagnostics.StandardOutputAndExitCodeAsBefore/lp_not_found, so a filter picking one case
// keeps working when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Slips, Diagnostics, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zorvane
