// Area discovery seen from outside: boards in a temporary directory, with host
// names in lower and mixed case, run through the real binary; which areas were
// found, with which name and description, and in which order, is read back
// from the per-area and global reports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/host_wrapper.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::ConfigSpec;
using testkit::FileSpec;

using Rows = std::vector<std::pair<std::string, int>>;

// Each report's name, description line and rows, in order.
using Seen = std::tuple<std::string, std::string, Rows>;
std::vector<Seen> seen(const std::string& out) {
  std::vector<Seen> all;
  for (const testkit::Report& r : testkit::parse_reports(out)) all.emplace_back(r.name, r.desc, r.rows);
  return all;
}

// A board: CONFIG.BBS in board/, drive C: in c/.
class Board {
 public:
  Board() { testkit::make_dirs(dir.at("board")); }
  std::string c(const std::string& rel) const { return dir.at("c/" + rel); }
  std::string cwd() const { return dir.at("board"); }
  void config(ConfigSpec cfg) {
    cfg.sysname = "TEST BOARD";
    testkit::write_file(dir.at("board/CONFIG.BBS"), testkit::config_bytes(cfg));
  }
  // An area's directory file holding one file downloaded `times` times.
  void area(const std::string& host_file, const std::string& file, uint32_t times = 1) {
    FileSpec f;
    f.name = file;
    f.desc = "File of " + file;
    f.times = times;
    testkit::write_file(host_file, testkit::dir_bytes({f}));
  }
  testkit::Result run(std::vector<std::string> args = {}) const {
    return testkit::run_binary(args, cwd(), {{"ZORVANE_DRIVE_C", dir.at("c")}});
  }
  testkit::TempDir dir;
};

// The description line of a report: centred in 80 columns, its colour codes
// removed; `indent` spaces in front.
std::string desc_line(int indent, const std::string& desc) { return std::string(indent, ' ') + desc; }

std::vector<std::string> global_files(const std::string& out) {
  std::vector<testkit::Report> r = testkit::parse_reports(out);
  std::vector<std::string> names;
  if (r.empty() || r.back().name != "Global") return {"(no global report)"};
  for (const auto& row : r.back().rows) names.push_back(row.first);
  return names;
}

using Names = std::vector<std::string>;

TEST(DiscoveryE2E, SystemPathsFromConfigInOrderByVersion) {
  Board b;
  // Every area's one file has one download, so the global report lists them
  // in the order the areas were scanned.
  testkit::write_file(b.c("sl/file1.def"), "PROG;Prog path;C:\\AREAS\\PROG\r\n");
  testkit::write_file(b.c("sl/Data/File1.Def"), "DATA;Data path;C:\\AREAS\\DATA\r\n");
  testkit::write_file(b.dir.at("board/FILE1.DEF"), "HERE;Empty path;C:\\AREAS\\HERE\r\n");
  testkit::write_file(b.c("sl/Chat/FILE1.DEF"), "CHAT;Chat path;C:\\AREAS\\CHAT\r\n");
  testkit::write_file(b.c("alt/file1.def"), "ALT;Alternate path;C:\\AREAS\\ALT\r\n");
  for (const char* a : {"prog", "data", "here", "chat", "alt"}) {
    b.area(b.c("areas/" + std::string(a) + "/" + a + ".dir"), std::string(a) + ".ZIP");
  }
  ConfigSpec cfg;
  cfg.progpath = "c:\\sl";
  cfg.textpath = "C:\\SL\\";  // the same directory: not a second entry
  cfg.datapath = "C:\\sl\\data";
  cfg.incpath = "";           // the current directory
  cfg.mailpath = "C:\\NOSUCH\\";
  cfg.chatpath = "C:\\SL\\CHAT";
  cfg.alt_prog_path = "c:/alt";
  const std::pair<uint16_t, Names> cases[] = {
      {173, {"prog.ZIP", "data.ZIP", "here.ZIP"}},
      {174, {"prog.ZIP", "data.ZIP", "here.ZIP", "chat.ZIP"}},
      {177, {"prog.ZIP", "data.ZIP", "here.ZIP", "chat.ZIP", "alt.ZIP"}},
  };
  for (const auto& [version, want] : cases) {
    cfg.version = version;
    b.config(cfg);
    testkit::Result r = b.run();
    EXPECT_EQ(r.exit_code, 0) << version << "\n" << r.out;
    EXPECT_EQ(global_files(r.out), want) << version << "\n" << r.out;
  }
}

// One line of a definition file, with the area it names and what the run
// should make of it.
TEST(DiscoveryE2E, DefinitionLinesGiveNameDescriptionAndDirectory) {
  Board b;
  ConfigSpec cfg;
  cfg.progpath = "C:\\SL";
  b.config(cfg);
  // Cut after the 255th character: the "\"s fill the line up to there, so the
  // directory read is C:\AREAS\CUT and not what follows.
  std::string cut = "CUT;Cut line;C:\\AREAS\\CUT";
  cut += std::string(255 - cut.size(), '\\') + ";C:\\AREAS\\WRONG";
  testkit::write_file(
      b.c("sl/FILE1.DEF"),
      "Comment line without a semicolon\r\n"
      "\r\n"
      "TWOFIELDAREA;C:\\AREAS\\TWO\r"                         // CR alone
      "THREE;Three fields;C:\\Areas\\Three\\\n"               // LF alone
      "FIVE;not read;not read either;Five fields;c:\\areas\\five\r\n"
      "EIGHTCHR;Exactly eight;C:\\AREAS\\EIGHT\r\n"
      "BLANK ; Blank desc ;C:\\AREAS\\BLANK\r\n"
      ";Nameless;C:\\AREAS\\NONAME\r\n"
      "HERE;In the current directory;\r\n"
      "GONE;No such directory;C:\\AREAS\\GONE\r\n"
      "THREE;Three listed again;C:\\Areas\\Three\r\n" +
          cut + "\r\n" +
          "LAST;Last line, no line end;C:\\AREAS\\LAST");
  testkit::write_file(b.c("sl/FILE2.DEF"),
                      "ZED;Before the Ctrl-Z;C:\\AREAS\\ZED\r\n\x1A"
                      "AFTER;After the Ctrl-Z;C:\\AREAS\\AFTER\r\n");
  testkit::write_file(b.c("sl/FILE3.DEF"), "\x1A" "AFTER;After the Ctrl-Z;C:\\AREAS\\AFTER\r\n");

  b.area(b.c("areas/two/TWOFIELD.DIR"), "TWO.ZIP");
  b.area(b.c("areas/three/three.dir"), "THREE.ZIP");
  b.area(b.c("areas/five/FIVE.DIR"), "FIVE.ZIP");
  b.area(b.c("areas/eight/EightChr.Dir"), "EIGHT.ZIP");
  b.area(b.c("areas/blank/BLANK .DIR"), "BLANK.ZIP");
  b.area(b.c("areas/noname/.DIR"), "NONAME.ZIP");
  b.area(b.dir.at("board/HERE.DIR"), "HERE.ZIP");
  b.area(b.c("areas/cut/CUT.DIR"), "CUT.ZIP");
  b.area(b.c("areas/wrong/CUT.DIR"), "WRONG.ZIP");
  b.area(b.c("areas/last/LAST.DIR"), "LAST.ZIP");
  b.area(b.c("areas/zed/ZED.DIR"), "ZED.ZIP");
  b.area(b.c("areas/after/AFTER.DIR"), "AFTER.ZIP");

  testkit::Result r = b.run({"-d", "-100"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  auto one = [](const char* file) { return Rows{{file, 1}}; };
  const std::vector<Seen> want = {
      {"TWOFIELD", desc_line(34, "TWOFIELDAREA"), one("TWO.ZIP")},
      {"THREE", desc_line(34, "Three fields"), one("THREE.ZIP")},
      {"FIVE", desc_line(34, "Five fields"), one("FIVE.ZIP")},
      {"EIGHTCHR", desc_line(33, "Exactly eight"), one("EIGHT.ZIP")},
      {"BLANK ", desc_line(34, " Blank desc "), one("BLANK.ZIP")},
      {"", desc_line(36, "Nameless"), one("NONAME.ZIP")},
      {"HERE", desc_line(28, "In the current directory"), one("HERE.ZIP")},
      {"CUT", desc_line(36, "Cut line"), one("CUT.ZIP")},
      {"LAST", desc_line(29, "Last line, no line end"), one("LAST.ZIP")},
      {"ZED", desc_line(31, "Before the Ctrl-Z"), one("ZED.ZIP")},
      {"Global",
       "",
       {{"TWO.ZIP", 1}, {"THREE.ZIP", 1}, {"FIVE.ZIP", 1}, {"EIGHT.ZIP", 1}, {"BLANK.ZIP", 1},
        {"NONAME.ZIP", 1}, {"HERE.ZIP", 1}, {"CUT.ZIP", 1}, {"LAST.ZIP", 1}, {"ZED.ZIP", 1}}},
  };
  EXPECT_EQ(seen(r.out), want) << r.out;
  EXPECT_EQ(r.out.find("No such"), std::string::npos);
}

TEST(DiscoveryE2E, WhichFilesOfADirectoryAreRead) {
  Board b;
  ConfigSpec cfg;
  cfg.progpath = "C:\\SL\\";
  b.config(cfg);
  // Read, in the order of their upper-cased names: FILE1.DEF, FILE2.DEF, FILE_LONGNAME.DEF.
  testkit::write_file(b.c("sl/File_LongName.Def"), "LONG;Long name;C:\\AREAS\\LONG\r\n");
  testkit::write_file(b.c("sl/FILE2.DEF"), "RO;Read-only;C:\\AREAS\\RO\r\n");
  ::chmod(b.c("sl/FILE2.DEF").c_str(), 0444);
  testkit::write_file(b.c("sl/file1.def"), "LOWER;Lower case;C:\\AREAS\\LOWER\r\n");
  // Not read: a hidden file, a directory, a dangling link, other names.
  testkit::write_file(b.c("sl/.FILE3.DEF"), "HIDDEN;Hidden;C:\\AREAS\\HIDDEN\r\n");
  testkit::make_dirs(b.c("sl/FILE4.DEF"));
  ASSERT_EQ(::symlink("nowhere", b.c("sl/FILE5.DEF").c_str()), 0);
  testkit::write_file(b.c("sl/FILE6.TXT"), "OTHER;Other;C:\\AREAS\\OTHER\r\n");
  testkit::write_file(b.c("sl/AFILE7.DEF"), "OTHER;Other;C:\\AREAS\\OTHER\r\n");
  for (const char* a : {"long", "ro", "lower", "hidden", "other"}) {
    b.area(b.c("areas/" + std::string(a) + "/" + a + ".DIR"), std::string(a) + ".ZIP");
  }
  testkit::Result r = b.run();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(global_files(r.out), (Names{"lower.ZIP", "ro.ZIP", "long.ZIP"})) << r.out;
}

TEST(DiscoveryE2E, AreaListedTwiceIsScannedOnceInHistoryMode) {
  Board b;
  ConfigSpec cfg;
  cfg.progpath = "C:\\SL\\";
  cfg.datapath = "C:\\DATA\\";
  b.config(cfg);
  testkit::write_file(b.c("sl/FILE1.DEF"), "UPLOADS;New uploads;C:\\UP\r\n");
  testkit::write_file(b.c("data/FILE1.DEF"), "UPLOADS;Listed again;C:\\UP\\\r\n"
                                             "uploads;Other case of name;C:\\UP\\\r\n");
  b.area(b.c("up/UPLOADS.DIR"), "NEW.ZIP", 7);
  testkit::Result r = b.run({"-s", "-d"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // "uploads" is another name, but its .DIR is the same host file: the area
  // is scanned once, so its history is not read again right after the first
  // scan rewrote it (which would count nothing and report an empty area).
  const std::vector<Seen> want = {
      {"UPLOADS", desc_line(34, "New uploads"), {{"NEW.ZIP", 7}}},
      {"Global", "", {{"NEW.ZIP", 7}}},
  };
  EXPECT_EQ(seen(r.out), want) << r.out;
}

// A host that fails one operation on the host file whose name ends in `target`.
class FailOnFile : public HostWrapper {
 public:
  FailOnFile(std::string target, HostOp op, int err)
      : HostWrapper(real_host()), target_(std::move(target)), op_(op), err_(err) {}
  int open_read(const std::string& path, int* fd) override {
    bool hit = path.ends_with(target_);
    if (hit && op_ == HostOp::kOpenRead) return err_;
    int e = HostWrapper::open_read(path, fd);
    if (hit && e == 0) fd_ = *fd;
    return e;
  }
  int read(int fd, void* buf, size_t n, size_t* got) override {
    if (fd == fd_ && op_ == HostOp::kRead) return err_;
    return HostWrapper::read(fd, buf, n, got);
  }
  int close(int fd) override {
    int e = HostWrapper::close(fd);
    if (fd != fd_) return e;
    fd_ = -1;
    return op_ == HostOp::kClose ? err_ : e;
  }

 private:
  std::string target_;
  HostOp op_;
  int err_;
  int fd_ = -1;
};

TEST(DiscoveryE2E, DefinitionFileFailuresEndTheRun) {
  struct Case {
    HostOp op;
    int err;
    const char* line;
    bool second_scanned;
  };
  const Case cases[] = {
      {HostOp::kOpenRead, EACCES, "Runtime error 005 at 0401:0001.", false},
      {HostOp::kRead, EIO, "Runtime error 162 at 0401:0002.", false},
      {HostOp::kClose, EIO, "Runtime error 162 at 0401:0003.", true},
  };
  for (const Case& c : cases) {
    Board b;
    ConfigSpec cfg;
    cfg.progpath = "C:\\SL\\";
    b.config(cfg);
    testkit::write_file(b.c("sl/FILE1.DEF"), "FIRST;First;C:\\AREAS\r\n");
    testkit::write_file(b.c("sl/file2.def"), "SECOND;Second;C:\\AREAS\r\n");
    testkit::write_file(b.c("sl/FILE3.DEF"), "THIRD;Third;C:\\AREAS\r\n");
    b.area(b.c("areas/FIRST.DIR"), "ONE.ZIP");
    b.area(b.c("areas/SECOND.DIR"), "TWO.ZIP");
    b.area(b.c("areas/THIRD.DIR"), "THREE.ZIP");
    FailOnFile host("/file2.def", c.op, c.err);
    testkit::InProcess opts;
    opts.env = {{"ZORVANE_DRIVE_C", b.dir.at("c")}};
    opts.inner = &host;
    testkit::Result r = testkit::run_in_process({"-s"}, b.cwd(), opts);
    const int code = c.err == EACCES ? 5 : 162;
    EXPECT_EQ(r.exit_code, code) << r.out;
    EXPECT_TRUE(r.out.ends_with(std::string(c.line) + "\r\n")) << r.out;
    EXPECT_EQ(r.out.find("(Global)"), std::string::npos) << r.out;
    // A failed run changes nothing: not even the areas scanned before the
    // failure have a history file, and no successor is left.
    EXPECT_EQ(testkit::list_dir(b.c("areas")), (std::vector<std::string>{"FIRST.DIR", "SECOND.DIR", "THIRD.DIR"}));
  }
}

}  // namespace
}  // namespace zorvane
