// A board folder that less trusted users can write to, run on by a trusted
// one (often root, from cron), through the real binary: what the board's
// names and files could make such a run do. Diagnostics show the control
// bytes of the board's texts as \xNN instead of sending them to the
// terminal. An area named as a DOS device (CON, NUL, ...) is skipped and
// gets no file. A report file a root run replaces keeps its owner, its group
// and its read, write and run bits, never a set-id or sticky bit. A
// symbolic link is followed only when it belongs to the run's user, to
// root or to the owner of what it names, and a file of several names only
// when it is the run's user's or its folder owner's: a decoy that a board
// user links to is neither written nor read.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;
using Env = std::vector<std::pair<std::string, std::string>>;

// C:\SL\CONFIG.BBS (whose program path is C:\SL\) and C:\SL\FILE1.DEF with
// the given definition lines; runs start in SL.
struct SmallBoard {
  testkit::TempDir dir;
  explicit SmallBoard(const std::vector<std::string>& def_lines) {
    testkit::ConfigSpec c;
    c.sysname = "UNTRUSTED BOARD";
    c.progpath = "C:\\SL\\";
    testkit::write_file(dir.at("SL/CONFIG.BBS"), testkit::config_bytes(c));
    testkit::write_file(dir.at("SL/FILE1.DEF"), crlf_lines(def_lines));
  }
  std::string at(const std::string& rel) const { return dir.at(rel); }
  Env env() const { return {{"ZORVANE_DRIVE_C", dir.path()}}; }
  testkit::Result run(const std::vector<std::string>& args) const {
    return testkit::run_binary(args, dir.at("SL"), env());
  }
};

// The bytes of `text` that a terminal would obey: control bytes but the line end.
std::string control_bytes(const std::string& text) {
  std::string found;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\n') || b == 0x7F) found += c;
  }
  return found;
}

// --- Diagnostics

TEST(UntrustedBoardDiagnostics, ControlBytesOfTheBoardsNamesAreShownEscapedOnStandardErrorOnly) {
  // CLS: an ESC sequence that clears the screen, then DEL, in the name of
  // an area whose .DIR is missing; and an area whose description holds an
  // ESC sequence, which reaches the screen as it is (its name holds a "/",
  // which gets it no report file: a warning of its own).
  const std::string clear_screen = "\x1b[2J\x7f";
  const std::string bold = "Bold \x1b[1mnews\x01";
  SmallBoard board({clear_screen + ";Gone;C:\\FILES\\GONE\\", "E/X;" + bold + ";C:\\FILES\\EVIL\\"});
  testkit::write_file(board.at("FILES/EVIL/E/X.DIR"),
                      testkit::dir_bytes({{.name = "STRAY.ZIP", .desc = "Stray", .times = 6}}));
  testkit::Result r = board.run({"-e=TXT"});
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(control_bytes(r.err), "") << r.err;
  EXPECT_NE(r.err.find("zorvane: warning: area \\x1b[2J\\x7f skipped: cannot open its directory file "
                       "C:\\FILES\\GONE\\\\x1b[2J\\x7f.DIR"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("zorvane: warning: area E/X: no report file written: its name holds"), std::string::npos)
      << r.err;
  // Each diagnostic is one line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  // Standard output keeps the board's bytes as they are.
  EXPECT_NE(r.out.find(bold + "\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(testkit::report_rows(r.out, "E/X"), (std::vector<std::pair<std::string, int>>{{"STRAY.ZIP", 6}}))
      << r.out;
}

// --- Areas named as DOS devices

// On DOS and Windows CON.DIR, NUL.TXT or com1.DLS is the device itself in
// any folder: such an area is skipped and gets no file of its own on every
// host, though on Linux its files would be plain ones.
TEST(UntrustedBoardDevices, AnAreaNamedAsADosDeviceIsSkippedAndGetsNoFile) {
  const std::vector<std::string> devices = {"CON", "nul", "Aux", "PRN", "com1", "LPT9", "CON.X"};
  std::vector<std::string> lines = {"GAMES;Games;C:\\FILES\\GAMES\\"};
  for (const std::string& d : devices) lines.push_back(d + ";Device;C:\\FILES\\DEV\\");
  lines.push_back("COM10;Not a device;C:\\FILES\\DEV\\");
  SmallBoard board(lines);
  testkit::write_file(board.at("FILES/GAMES/GAMES.DIR"),
                      testkit::dir_bytes({{.name = "DOOM.ZIP", .desc = "Doom", .times = 90}}));
  for (const std::string& d : devices) {
    testkit::write_file(board.at("FILES/DEV/" + d + ".DIR"),
                        testkit::dir_bytes({{.name = "DEVICE.ZIP", .desc = "Device", .times = 50}}));
  }
  testkit::write_file(board.at("FILES/DEV/COM10.DIR"),
                      testkit::dir_bytes({{.name = "TEN.ZIP", .desc = "Ten", .times = 10}}));
  const std::vector<std::string> dev_files = testkit::list_dir(board.at("FILES/DEV"));
  for (const bool history : {false, true}) {
    SCOPED_TRACE(history ? "history mode" : "all-time mode");
    std::vector<std::string> args = {"-e=TXT", "--ansi=ANS"};
    if (history) args.push_back("-s");
    testkit::Result r = board.run(args);
    ASSERT_EQ(r.not_started, "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string want_err;
    for (const std::string& d : devices) {
      want_err += "zorvane: warning: area " + d + " skipped: cannot open its directory file C:\\FILES\\DEV\\" + d +
                  ".DIR: " + d + ".DIR is a DOS device's name (CON, NUL, AUX, PRN, COM1 to COM9, LPT1 to LPT9), " +
                  "not a file's\n";
    }
    EXPECT_EQ(r.err, want_err);
    EXPECT_EQ(testkit::report_rows(r.out, "Global"), (std::vector<std::pair<std::string, int>>{
                                                         {"DOOM.ZIP", 90}, {"TEN.ZIP", 10}}))
        << r.out;
    // Reports, and their files, for the other areas alone; no history file
    // or successor beside a device's .DIR.
    EXPECT_EQ(testkit::list_dir(board.at("SL")),
              (std::vector<std::string>{"COM10.ANS", "COM10.TXT", "CONFIG.BBS", "FILE1.DEF", "GAMES.ANS", "GAMES.TXT",
                                        "Global.ANS", "Global.TXT"}));
    std::vector<std::string> want_dev = dev_files;
    if (history) want_dev.push_back("COM10.DLS");
    std::sort(want_dev.begin(), want_dev.end());
    EXPECT_EQ(testkit::list_dir(board.at("FILES/DEV")), want_dev);
  }
}

// --- Report files replaced by a root run

struct Nobody {
  unsigned uid = 65534;
  unsigned gid = 65534;
  Nobody() {
    if (const struct passwd* pw = ::getpwnam("nobody")) {
      uid = pw->pw_uid;
      gid = pw->pw_gid;
    }
  }
};

struct ReplacedFile {
  const char* name;
  std::vector<std::string> args;
  const char* file;  // relative to SL, where the run starts
};

const ReplacedFile kReplacedFiles[] = {
    {"PerArea", {"-e=TXT"}, "GAMES.TXT"},
    {"Global", {"-e=TXT"}, "Global.TXT"},
    {"OneFile", {"-f=REPORT.TXT"}, "REPORT.TXT"},
    {"Ansi", {"-e=TXT", "--ansi=ANS"}, "GAMES.ANS"},
    {"Json", {"--json=TOP.JSON"}, "TOP.JSON"},
    {"Html", {"--html=TOP.HTM"}, "TOP.HTM"},
};

class ReplacedByRoot : public testing::TestWithParam<ReplacedFile> {};

TEST_P(ReplacedByRoot, KeepsItsOwnerGroupAndRwxBitsWithoutSetIdOrSticky) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the old file to nobody";
  const ReplacedFile& c = GetParam();
  SmallBoard board({"GAMES;Games;C:\\FILES\\GAMES\\"});
  testkit::write_file(board.at("FILES/GAMES/GAMES.DIR"),
                      testkit::dir_bytes({{.name = "DOOM.ZIP", .desc = "Doom", .times = 90}}));
  const std::string path = board.at(std::string("SL/") + c.file);
  testkit::write_file(path, "yesterday's bulletin\r\n");
  const Nobody nobody;
  ASSERT_EQ(::chown(path.c_str(), nobody.uid, nobody.gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 06777), 0);
  testkit::Result r = board.run(c.args);
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(testkit::read_file(path), "yesterday's bulletin\r\n");
  EXPECT_NE(testkit::read_file(path).find("DOOM.ZIP"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  EXPECT_EQ(st.st_uid, nobody.uid);
  EXPECT_EQ(st.st_gid, nobody.gid);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ReplacedByRoot, testing::ValuesIn(kReplacedFiles),
                         [](const testing::TestParamInfo<ReplacedFile>& p) { return std::string(p.param.name); });

// --- Links judged by their owners, as root

struct Owner {
  unsigned uid = 0;
  unsigned gid = 0;
};
constexpr Owner kRoot{0, 0};
Owner nobody() {
  const Nobody n;
  return {n.uid, n.gid};
}

// What a name of the board is for, in each run of the table.
enum class Role { kReportPerArea, kReportFile, kDirFile, kHistoryFile };

// How the name is planted: a link to the decoy, a chain of two links, a
// link to nothing, or a second name (hard link) of the decoy.
enum class Shape { kLink, kChain, kDangling, kHardLink };

// What the run must do with it.
enum class Outcome {
  kFollowed,  // the link is followed: the decoy is the file written or read
  kRefused,   // treated as a file that cannot be created or opened, with a warning
  kAbsent,    // a link to nothing, read: as a file that is not there
  kUsed,      // a hard link used: read as it is, or replaced by a file of its own
  kKept,      // a history file's link to nothing: kept, and the run ends with error 5, as ever
};

struct Plant {
  const char* name;
  Shape shape;
  bool link_by_nobody;    // the link in the board (the first of a chain)
  bool hop_by_nobody;     // a chain's second link, in the decoy's folder
  bool target_by_nobody;  // the decoy (for a hard link: the file of both names)
  bool folder_by_nobody;  // the folder that holds the board's name
  Outcome outcome;        // for a report file; a board file's dangling link is kAbsent
};

const Plant kPlants[] = {
    {"LinkOfRootToRoots", Shape::kLink, false, false, false, false, Outcome::kFollowed},
    {"LinkOfRootToNobodys", Shape::kLink, false, false, true, false, Outcome::kFollowed},
    {"LinkOfNobodyToNobodys", Shape::kLink, true, false, true, false, Outcome::kFollowed},
    {"LinkOfNobodyToRoots", Shape::kLink, true, false, false, false, Outcome::kRefused},
    {"ChainOfRootThroughNobodysLinkToRoots", Shape::kChain, false, true, false, false, Outcome::kRefused},
    {"ChainOfNobodyThroughRootsLinkToNobodys", Shape::kChain, true, false, true, false, Outcome::kFollowed},
    {"LinkOfRootToNothing", Shape::kDangling, false, false, false, false, Outcome::kRefused},
    {"HardLinkOfNobodysInRootsFolder", Shape::kHardLink, false, false, true, false, Outcome::kRefused},
    {"HardLinkOfNobodysInNobodysFolder", Shape::kHardLink, false, false, true, true, Outcome::kUsed},
};

struct RoleSpec {
  const char* name;
  Role role;
};

const RoleSpec kRoles[] = {
    {"ReportPerArea", Role::kReportPerArea},
    {"ReportFile", Role::kReportFile},
    {"DirFile", Role::kDirFile},
    {"HistoryFile", Role::kHistoryFile},
};

using Rows = std::vector<std::pair<std::string, int>>;

const std::string kDecoyText = "root's own file, not a bulletin\n";

// GAMES (DOOM.ZIP 90, CHESS.ZIP 40; history DOOM.ZIP 10) and UTILS
// (PKZIP.EXE 70; history PKZIP.EXE 60) under C:\FILES\, and the decoy's
// folder PRIVATE, root's alone (0700).
struct LinkBoard : SmallBoard {
  LinkBoard() : SmallBoard({"GAMES;Games;C:\\FILES\\GAMES\\", "UTILS;Utilities;C:\\FILES\\UTILS\\"}) {
    testkit::write_file(at("FILES/GAMES/GAMES.DIR"),
                        testkit::dir_bytes({{.name = "DOOM.ZIP", .desc = "Doom", .times = 90},
                                            {.name = "CHESS.ZIP", .desc = "Chess", .times = 40}}));
    testkit::write_file(at("FILES/GAMES/GAMES.DLS"), testkit::dls_bytes({{"DOOM.ZIP", 10}}));
    testkit::write_file(at("FILES/UTILS/UTILS.DIR"),
                        testkit::dir_bytes({{.name = "PKZIP.EXE", .desc = "Zip", .times = 70}}));
    testkit::write_file(at("FILES/UTILS/UTILS.DLS"), testkit::dls_bytes({{"PKZIP.EXE", 60}}));
    testkit::make_dirs(at("PRIVATE"));
    ::chmod(at("PRIVATE").c_str(), 0700);
  }
};

// The run of a role, and the board's name it uses, relative to the root.
std::vector<std::string> role_args(Role role) {
  switch (role) {
    case Role::kReportPerArea: return {"-e=TXT"};
    case Role::kReportFile: return {"-f=REPORT.TXT"};
    case Role::kDirFile: return {};
    case Role::kHistoryFile: return {"-s"};
  }
  return {};
}
std::string role_name(Role role) {
  switch (role) {
    case Role::kReportPerArea: return "SL/GAMES.TXT";
    case Role::kReportFile: return "SL/REPORT.TXT";
    case Role::kDirFile: return "FILES/GAMES/GAMES.DIR";
    case Role::kHistoryFile: return "FILES/GAMES/GAMES.DLS";
  }
  return "";
}
// What the decoy holds: for a board file, one the run could read as such.
std::string decoy_bytes(Role role) {
  switch (role) {
    case Role::kReportPerArea: case Role::kReportFile: return kDecoyText;
    case Role::kDirFile: return testkit::dir_bytes({{.name = "SECRET.ZIP", .desc = "Secret", .times = 77}});
    case Role::kHistoryFile: return testkit::dls_bytes({{"DOOM.ZIP", 30}});
  }
  return "";
}

void give(const std::string& path, bool to_nobody, bool the_link_itself) {
  const Owner o = to_nobody ? nobody() : kRoot;
  const int r = the_link_itself ? ::lchown(path.c_str(), o.uid, o.gid) : ::chown(path.c_str(), o.uid, o.gid);
  ASSERT_EQ(r, 0) << path;
}

struct FileState {
  bool exists = false;
  bool is_link = false;
  unsigned long nlink = 0;
  std::string bytes;  // a regular file's
  std::string link;   // a link's target
  bool operator==(const FileState&) const = default;
};
FileState state_of(const std::string& path) {
  FileState f;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return f;
  f.exists = true;
  f.is_link = S_ISLNK(st.st_mode);
  f.nlink = st.st_nlink;
  if (f.is_link) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n > 0) f.link.assign(buf, static_cast<size_t>(n));
  } else if (S_ISREG(st.st_mode)) {
    f.bytes = testkit::read_file(path);
  }
  return f;
}

void PrintTo(const RoleSpec& r, std::ostream* os) { *os << r.name; }
void PrintTo(const Plant& p, std::ostream* os) { *os << p.name; }

class LinksAsRoot : public testing::TestWithParam<std::tuple<RoleSpec, Plant>> {};

TEST_P(LinksAsRoot, EachLinkIsJudgedByItsOwnersAndNoDecoyIsTouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links and files to nobody";
  const Role role = std::get<0>(GetParam()).role;
  const Plant& p = std::get<1>(GetParam());
  const bool report_role = role == Role::kReportPerArea || role == Role::kReportFile;
  Outcome want = p.outcome;
  if (p.shape == Shape::kDangling && !report_role) want = role == Role::kDirFile ? Outcome::kAbsent : Outcome::kKept;

  // The same run without anything planted: the name missing (a report
  // file), or its area skipped (a board file refused).
  LinkBoard reference;
  if (report_role || want == Outcome::kRefused || want == Outcome::kAbsent) {
    if (role == Role::kHistoryFile && want != Outcome::kAbsent) {
      ::unlink(reference.at("FILES/GAMES/GAMES.DIR").c_str());  // GAMES skipped
    }
    ::unlink(reference.at(role_name(role)).c_str());
  }
  const testkit::Result before = reference.run(role_args(role));
  ASSERT_EQ(before.not_started, "");

  LinkBoard board;
  const std::string name = board.at(role_name(role));
  const std::string decoy = board.at("PRIVATE/DECOY");
  const std::string hop = board.at("PRIVATE/HOP");
  const std::string nothing = board.at("PRIVATE/NOTHING");
  ::unlink(name.c_str());
  if (p.shape != Shape::kDangling) {
    testkit::write_file(decoy, decoy_bytes(role));
    give(decoy, p.target_by_nobody, false);
  }
  switch (p.shape) {
    case Shape::kLink: ASSERT_EQ(::symlink(decoy.c_str(), name.c_str()), 0); break;
    case Shape::kChain:
      ASSERT_EQ(::symlink(decoy.c_str(), hop.c_str()), 0);
      give(hop, p.hop_by_nobody, true);
      ASSERT_EQ(::symlink(hop.c_str(), name.c_str()), 0);
      break;
    case Shape::kDangling: ASSERT_EQ(::symlink(nothing.c_str(), name.c_str()), 0); break;
    case Shape::kHardLink: ASSERT_EQ(::link(decoy.c_str(), name.c_str()), 0); break;
  }
  if (p.shape != Shape::kHardLink) give(name, p.link_by_nobody, true);
  const std::string folder = name.substr(0, name.rfind('/'));
  if (p.folder_by_nobody) give(folder, true, false);
  const FileState name_before = state_of(name);
  const FileState decoy_before = state_of(decoy);

  const testkit::Result r = board.run(role_args(role));
  ASSERT_EQ(r.not_started, "");
  const std::string where = r.out + r.err;
  EXPECT_FALSE(testkit::file_exists(nothing)) << "created through a link to nothing";
  if (want != Outcome::kKept) {
    EXPECT_FALSE(testkit::file_exists(board.at("FILES/GAMES/GAMES.$$$")));
  }

  switch (want) {
    case Outcome::kRefused: {
      EXPECT_EQ(state_of(decoy), decoy_before);
      EXPECT_EQ(state_of(name), name_before);
      // One diagnostic, naming the name and why.
      ASSERT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      const std::string shown = p.shape == Shape::kChain ? hop : name;
      EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
      if (p.shape == Shape::kHardLink) {
        EXPECT_NE(r.err.find("2 names (hard links) owned by nobody in a folder owned by root"), std::string::npos)
            << r.err;
      } else if (p.shape == Shape::kDangling) {
        EXPECT_NE(r.err.find("a symbolic link to nothing (" + nothing + "): no file is created through it"),
                  std::string::npos)
            << r.err;
      } else {
        EXPECT_NE(r.err.find("owned by nobody to "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(decoy + ", owned by root: not followed"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(chown -h root " + shown + ", or run as the board's owner)"), std::string::npos)
            << r.err;
      }
      if (role == Role::kReportFile) {
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find("Error - Can't open output file --> REPORT.TXT\r\n"), std::string::npos) << r.out;
        EXPECT_TRUE(r.err.starts_with("zorvane: error: cannot create the report file REPORT.TXT (" + name + "): "))
            << r.err;
      } else {
        EXPECT_EQ(r.exit_code, 0) << where;
        EXPECT_EQ(r.out, before.out);
        const std::string start = role == Role::kReportPerArea ? "zorvane: warning: area GAMES: no report file written: GAMES.TXT ("
                                  : role == Role::kDirFile
                                      ? "zorvane: warning: area GAMES skipped: cannot open its directory file C:\\FILES\\GAMES\\GAMES.DIR ("
                                      : "zorvane: warning: area GAMES skipped: cannot open its history file C:\\FILES\\GAMES\\GAMES.DLS (";
        EXPECT_TRUE(r.err.starts_with(start + name + "): ")) << r.err;
      }
      break;
    }
    case Outcome::kAbsent:
      EXPECT_EQ(r.exit_code, 0) << where;
      EXPECT_EQ(r.out, before.out);
      break;
    case Outcome::kKept:
      EXPECT_EQ(r.exit_code, 5) << where;
      EXPECT_TRUE(r.out.ends_with("Runtime error 005 at 0202:0018.\r\n")) << r.out;
      EXPECT_EQ(state_of(name), name_before);
      break;
    case Outcome::kFollowed:
    case Outcome::kUsed: {
      EXPECT_EQ(r.exit_code, 0) << where;
      EXPECT_EQ(r.err, "");
      const bool through = want == Outcome::kFollowed;
      if (report_role) {
        // The report replaces what the name stands for: the decoy itself
        // when the link is followed, else the name, made a file of its own.
        const std::string report = testkit::read_file(through ? decoy : name);
        const char* title = role == Role::kReportPerArea ? "(GAMES) as of" : "(Global) as of";
        EXPECT_NE(report.find(title), std::string::npos) << report;
        EXPECT_NE(report.find("DOOM.ZIP"), std::string::npos) << report;
        if (through) {
          EXPECT_EQ(state_of(name), name_before);
        } else {
          EXPECT_EQ(state_of(decoy).bytes, kDecoyText);
          EXPECT_EQ(state_of(name).nlink, 1u);
        }
        if (role == Role::kReportPerArea) {
          EXPECT_EQ(r.out, before.out);
        }
      } else if (role == Role::kDirFile) {
        EXPECT_EQ(testkit::report_rows(r.out, "Global"), (Rows{{"SECRET.ZIP", 77}, {"PKZIP.EXE", 70}})) << r.out;
        EXPECT_EQ(state_of(decoy), decoy_before);
        EXPECT_EQ(state_of(name), name_before);
      } else {
        // The decoy's counter is the one taken off; the new history takes
        // the name's place (a link is replaced, not written through).
        EXPECT_EQ(testkit::report_rows(r.out, "Global"),
                  (Rows{{"DOOM.ZIP", 60}, {"CHESS.ZIP", 40}, {"PKZIP.EXE", 10}}))
            << r.out;
        EXPECT_EQ(state_of(decoy).bytes, decoy_before.bytes);
        EXPECT_FALSE(state_of(name).is_link);
        EXPECT_EQ(state_of(name).nlink, 1u);
      }
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RolesAndPlants, LinksAsRoot,
                         testing::Combine(testing::ValuesIn(kRoles), testing::ValuesIn(kPlants)),
                         [](const testing::TestParamInfo<std::tuple<RoleSpec, Plant>>& p) {
                           return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

// The JSON document and the web page are named by host paths: a link of
// nobody's to root's file in their place ends the run at their creation,
// as any document that cannot be created does, and the decoy stays.
TEST(LinksAsRootDocuments, TheDocumentAndThePageAreNotWrittenThroughALinkOfNobodysToRoots) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to nobody";
  struct Document {
    const char* option;
    const char* fatal_line;
  };
  for (const Document& d : {Document{"--json=TOP.JSON", "Runtime error 005 at 0501:0001.\r\n"},
                            Document{"--html=TOP.HTM", "Runtime error 005 at 0304:0001.\r\n"}}) {
    SCOPED_TRACE(d.option);
    LinkBoard board;
    const std::string option = d.option;
    const std::string name = board.at("SL/" + option.substr(option.find('=') + 1));
    const std::string decoy = board.at("PRIVATE/DECOY");
    testkit::write_file(decoy, kDecoyText);
    ASSERT_EQ(::symlink(decoy.c_str(), name.c_str()), 0);
    give(name, true, true);
    testkit::Result r = board.run({option});
    ASSERT_EQ(r.not_started, "");
    EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
    EXPECT_TRUE(r.out.ends_with(d.fatal_line)) << r.out;
    EXPECT_NE(r.err.find(name + ": a symbolic link owned by nobody to " + decoy + ", owned by root: not followed"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(testkit::read_file(decoy), kDecoyText);
    EXPECT_TRUE(state_of(name).is_link);
  }
}

// A report file written in place, a FIFO, or a file in a folder that takes
// no new file, changes every name it has: with two names it is not written.
TEST(InPlace, AReportFileOfTwoNamesIsNotWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as nobody";
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO of two names" : "a file of two names in a folder nobody cannot write in");
    LinkBoard board;
    const std::string name = board.at("SL/GAMES.TXT");
    const std::string other = board.at("OTHER.TXT");
    if (fifo) {
      ASSERT_EQ(::mkfifo(other.c_str(), 0666), 0);
    } else {
      testkit::write_file(other, kDecoyText);
      give(other, true, false);
    }
    ASSERT_EQ(::link(other.c_str(), name.c_str()), 0);
    const FileState before = state_of(other);
    testkit::Launch how;
    how.args = {"-e=TXT"};
    how.cwd = board.at("SL");
    how.env = board.env();
    how.alarm_seconds = 20;  // a FIFO written in place would wait for a reader
    if (!fifo) {
      // The run is nobody's (the file is theirs), in root's folder of mode
      // 0755, and makes no other report file there.
      how.args = {"-e=TXT", "-n", "-l=GAMES"};
      ::chmod(board.dir.path().c_str(), 0755);
      ::chmod(board.at("PRIVATE").c_str(), 0755);
      how.unprivileged = true;
      how.minimal_env = true;
    }
    testkit::Result r = testkit::launch(how);
    ASSERT_EQ(r.not_started, "");
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    if (fifo) {
      EXPECT_EQ(state_of(other).nlink, 2u);
    } else {
      EXPECT_EQ(state_of(other), before);
    }
    EXPECT_TRUE(r.err.starts_with("zorvane: warning: area GAMES: no report file written: GAMES.TXT (" + name +
                                  "): would be written in place (" +
                                  (fifo ? "it is no regular file" : "its folder takes no new file") +
                                  "), but it has 2 names (hard links), which would all change: not written\n"))
        << r.err;
  }
}

}  // namespace
}  // namespace zorvane
