// Report files are bulletins the board shows while the run writes them:
// through the real binary, each is replaced whole or not at all, a link
// stays a link, a FIFO is written in place, permission bits are kept, and
// none of the board's own files is ever written as a report. The ANSI files
// of --ansi= are the -e= files in colour, and change no other output.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;
using testkit::Result;

// Drive C: is the board's root: C:\SL\CONFIG.BBS, C:\SL\FILE1.DEF listing
// GAMES and UTILS under C:\FILES\, and a bulletin folder BULL.
class Bulletins : public testing::Test {
 protected:
  void SetUp() override {
    testkit::ConfigSpec c;
    c.progpath = "C:\\SL\\";
    testkit::write_file(dir_.at("SL/CONFIG.BBS"), testkit::config_bytes(c));
    testkit::write_file(dir_.at("SL/FILE1.DEF"),
                        crlf_lines({"GAMES;Games;C:\\FILES\\GAMES\\", "UTILS;Utilities;C:\\FILES\\UTILS\\"}));
    testkit::write_file(dir_.at("FILES/GAMES/GAMES.DIR"),
                        testkit::dir_bytes({{.name = "DOOM.ZIP", .desc = "Doom", .times = 9}}));
    testkit::write_file(dir_.at("FILES/UTILS/UTILS.DIR"),
                        testkit::dir_bytes({{.name = "ZIP.EXE", .desc = "Zip", .times = 4}}));
    testkit::make_dirs(dir_.at("BULL"));
  }

  Result run(const std::vector<std::string>& args, const std::string& cwd = "BULL", bool unprivileged = false,
             const std::vector<std::pair<std::string, std::string>>& env = {}) {
    testkit::Launch how;
    how.args = {"-i=C:\\SL"};
    how.args.insert(how.args.end(), args.begin(), args.end());
    how.cwd = dir_.at(cwd);
    how.env = {{"ZORVANE_DRIVE_C", dir_.path()}};
    how.env.insert(how.env.end(), env.begin(), env.end());
    how.unprivileged = unprivileged;
    how.minimal_env = unprivileged;
    return testkit::launch(how);
  }

  // Names in a folder that the run left behind beside its bulletins.
  std::vector<std::string> temporaries(const std::string& rel) {
    std::vector<std::string> left;
    for (const std::string& n : testkit::list_dir(dir_.at(rel))) {
      if (n.find(".~zorvane.") != std::string::npos) left.push_back(n);
    }
    return left;
  }

  testkit::TempDir dir_;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(Bulletins, ALinkStaysALinkAndItsTargetIsReplacedWhole) {
  testkit::write_file(dir_.at("SHOWN/games.txt"), "yesterday");
  ASSERT_EQ(::symlink("../SHOWN/games.txt", dir_.at("BULL/GAMES.TXT").c_str()), 0);
  ::chmod(dir_.at("SHOWN/games.txt").c_str(), 0604);
  Result r = run({"-e=TXT"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  struct stat st;
  ASSERT_EQ(::lstat(dir_.at("BULL/GAMES.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  const std::string shown = testkit::read_file(dir_.at("SHOWN/games.txt"));
  EXPECT_TRUE(has(shown, "(GAMES)") && has(shown, "DOOM.ZIP")) << shown;
  ASSERT_EQ(::stat(dir_.at("SHOWN/games.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);  // the bits of the file it replaced
  EXPECT_EQ(temporaries("BULL"), std::vector<std::string>{});
  EXPECT_EQ(temporaries("SHOWN"), std::vector<std::string>{});
}

TEST_F(Bulletins, AFifoIsWrittenInPlace) {
  ASSERT_EQ(::mkfifo(dir_.at("BULL/Global.TXT").c_str(), 0644), 0);
  std::string got;
  std::thread reader([&] { got = testkit::read_file(dir_.at("BULL/Global.TXT")); });
  Result r = run({"-e=TXT"});
  // Should the run never have opened it, the reader is let go all the same.
  int unblock = ::open(dir_.at("BULL/Global.TXT").c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) ::close(unblock);
  reader.join();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(has(got, "(Global)") && has(got, "DOOM.ZIP")) << got;
  struct stat st;
  ASSERT_EQ(::stat(dir_.at("BULL/Global.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A folder that takes no new file, holding a bulletin that may be written:
// the bulletin is written in place, as the only way to update it.
TEST_F(Bulletins, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  testkit::write_file(dir_.at("BULL/GAMES.TXT"), "yesterday");
  testkit::write_file(dir_.at("BULL/UTILS.TXT"), "yesterday");
  testkit::write_file(dir_.at("BULL/Global.TXT"), "yesterday");
  for (const char* f : {"BULL/GAMES.TXT", "BULL/UTILS.TXT", "BULL/Global.TXT"}) ::chmod(dir_.at(f).c_str(), 0666);
  ::chmod(dir_.at("BULL").c_str(), 0555);
  ::chmod(dir_.path().c_str(), 0755);
  Result r = run({"-e=TXT"}, "BULL", /*unprivileged=*/true);
  ::chmod(dir_.at("BULL").c_str(), 0755);
  if (!r.not_started.empty()) GTEST_SKIP() << r.not_started;
  if (::geteuid() != 0) GTEST_SKIP() << "only root's test run can take the folder's write access away from the run";
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(has(testkit::read_file(dir_.at("BULL/GAMES.TXT")), "DOOM.ZIP"));
  EXPECT_TRUE(has(testkit::read_file(dir_.at("BULL/Global.TXT")), "ZIP.EXE"));
}

// A run that ends with a fatal error publishes nothing: yesterday's bulletin
// stays, and the half-written one is removed.
TEST_F(Bulletins, AFatalEndLeavesYesterdaysBulletin) {
  testkit::write_file(dir_.at("BULL/REPORT.TXT"), "yesterday");
  ::chmod(dir_.at("FILES/UTILS").c_str(), 0555);  // its successor cannot be created
  ::chmod(dir_.at("BULL").c_str(), 0777);
  ::chmod(dir_.path().c_str(), 0755);
  Result r = run({"-s", "-f=REPORT.TXT"}, "BULL", /*unprivileged=*/true);
  if (!r.not_started.empty()) GTEST_SKIP() << r.not_started;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root's test run to run the program as another user";
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_TRUE(r.out.ends_with("Runtime error 005 at 0202:0011.\r\n")) << r.out;
  EXPECT_EQ(testkit::read_file(dir_.at("BULL/REPORT.TXT")), "yesterday");
  EXPECT_EQ(temporaries("BULL"), std::vector<std::string>{});
}

// Every file the run reads or makes is kept from the report files, however
// it comes to be one: a definition file read only after its report was
// written, the -l=@ list, the DOSBox configuration, and the file another
// kind of output writes.
TEST_F(Bulletins, NoFileTheRunReadsOrMakesIsAReportFile) {
  const std::string def2 = crlf_lines({"OTHER;Other;C:\\FILES\\UTILS\\"});
  testkit::write_file(dir_.at("SL/FILE2.DEF"), def2);
  testkit::write_file(dir_.at("FILES/UTILS/FILE2.DIR"), testkit::dir_bytes({{.name = "TWO.ZIP", .desc = "Two", .times = 2}}));
  const std::string def1 = testkit::read_file(dir_.at("SL/FILE1.DEF"));
  testkit::write_file(dir_.at("SL/AREAS.LST"), "FILE2\r\nAREAS\r\n");
  testkit::write_file(dir_.at("SL/dosbox.conf"), "[autoexec]\nmount c " + dir_.path() + "\n");
  const std::string conf = testkit::read_file(dir_.at("SL/dosbox.conf"));

  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::string kept;     // the file that must stay as it was (in SL)
    std::string warning;  // the warning that names it
  };
  const std::string sl = dir_.at("SL");
  const Case cases[] = {
      // FILE2.DEF is read after FILE1.DEF's areas were reported: the run's
      // report for area FILE2 is left out at the end.
      {{"-e=DEF"}, {}, "FILE2.DEF",
       "no report file written: FILE2.DEF (" + sl + "/FILE2.DEF) is one of the board's own files, read after the "
       "report was written\n"},
      {{"-l=@AREAS", "-e=LST"}, {}, "AREAS.LST", ""},
      {{"-e=CONF", "-d"}, {{"ZORVANE_DOSBOX_CONF", sl + "/dosbox.conf"}}, "dosbox.conf", ""},
  };
  for (const Case& c : cases) {
    // An area whose report file would be the list or the configuration.
    testkit::write_file(dir_.at("SL/FILE1.DEF"), def1 + crlf_lines({"FILE2;Second;C:\\FILES\\UTILS\\",
                                                                    "AREAS;Areas;C:\\FILES\\UTILS\\",
                                                                    "dosbox;Conf;C:\\FILES\\UTILS\\"}));
    testkit::write_file(dir_.at("FILES/UTILS/AREAS.DIR"), testkit::dir_bytes({{.name = "A.ZIP", .desc = "A", .times = 1}}));
    testkit::write_file(dir_.at("FILES/UTILS/DOSBOX.DIR"), testkit::dir_bytes({{.name = "B.ZIP", .desc = "B", .times = 1}}));
    Result r = run(c.args, "SL", false, c.env);
    EXPECT_EQ(r.exit_code, 0) << c.kept << ": " << r.err;
    EXPECT_EQ(testkit::read_file(dir_.at("SL/FILE2.DEF")), def2) << c.kept;
    EXPECT_EQ(testkit::read_file(dir_.at("SL/AREAS.LST")), "FILE2\r\nAREAS\r\n") << c.kept;
    EXPECT_EQ(testkit::read_file(dir_.at("SL/dosbox.conf")), conf) << c.kept;
    // (Case ignored: a host that ignores it, Windows, shows the name as the report spells it.)
    const std::string want = c.warning.empty() ? c.kept + ") is one of the board's own files" : c.warning;
    EXPECT_TRUE(has(lower(r.err), lower(want))) << c.kept << ": " << r.err;
    EXPECT_EQ(temporaries("SL"), std::vector<std::string>{}) << c.kept;
  }

  // --json= and -e= naming one file: the JSON document keeps it, and the
  // area's report file is left out.
  Result r = run({"--json=GAMES.TXT", "-e=TXT"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(testkit::read_file(dir_.at("BULL/GAMES.TXT")).starts_with("{")) << "the JSON document";
  EXPECT_TRUE(has(r.err, "no report file written: GAMES.TXT (" + dir_.at("BULL/GAMES.TXT") +
                             ") is also the run's JSON document\n"))
      << r.err;
}

TEST_F(Bulletins, TheBoardsOwnFilesAreNeverReportFiles) {
  const std::string config = testkit::read_file(dir_.at("SL/CONFIG.BBS"));
  const std::string games = testkit::read_file(dir_.at("FILES/GAMES/GAMES.DIR"));

  // -f= naming CONFIG.BBS: the early end, before anything is written.
  Result r = run({"-f=CONFIG.BBS"}, "SL");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "Error - Can't open output file --> CONFIG.BBS\r\n");
  EXPECT_EQ(r.err, "zorvane: error: the report file CONFIG.BBS (" + dir_.at("SL/CONFIG.BBS") +
                       ") is the board's own CONFIG.BBS\n");
  EXPECT_EQ(testkit::read_file(dir_.at("SL/CONFIG.BBS")), config);

  // -e=DIR in an area's folder: GAMES.DIR is the area's own, and is left alone.
  r = run({"-e=DIR"}, "FILES/GAMES");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(testkit::read_file(dir_.at("FILES/GAMES/GAMES.DIR")), games);
  EXPECT_TRUE(has(r.err, "zorvane: warning: area GAMES: no report file written: GAMES.DIR (" +
                             dir_.at("FILES/GAMES/GAMES.DIR") + ") is one of the board's own files\n"))
      << r.err;
  EXPECT_TRUE(has(r.out, "(GAMES)")) << "its report still reaches the screen";
  EXPECT_TRUE(has(testkit::read_file(dir_.at("FILES/GAMES/UTILS.DIR")), "ZIP.EXE"));  // not a board file there

  // -f= naming a .DIR that the run reads only later: not replaced at the end.
  r = run({"-f=GAMES.DIR"}, "FILES/GAMES");
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(r.out.ends_with("Runtime error 005 at 0101:0001.\r\n")) << r.out;
  EXPECT_EQ(testkit::read_file(dir_.at("FILES/GAMES/GAMES.DIR")), games);
  EXPECT_EQ(temporaries("FILES/GAMES"), std::vector<std::string>{});

  // -s -e=DLS in an area's folder: the history file the run is to put in
  // place (the area's first) is the run's own too, and becomes the history;
  // on the next run the history file it read is the board's own.
  r = run({"-s", "-e=DLS"}, "FILES/GAMES");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(testkit::read_file(dir_.at("FILES/GAMES/GAMES.DLS")), testkit::dls_bytes({{"DOOM.ZIP", 9}}));
  EXPECT_TRUE(has(r.err, "zorvane: warning: area GAMES: no report file written: GAMES.DLS (" +
                             dir_.at("FILES/GAMES/GAMES.DLS") +
                             ") is also the run's history file; the area's history is brought up to date all the "
                             "same\n"))
      << r.err;
  r = run({"-s", "-e=DLS"}, "FILES/GAMES");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(testkit::read_file(dir_.at("FILES/GAMES/GAMES.DLS")), testkit::dls_bytes({{"DOOM.ZIP", 9}}));
  EXPECT_TRUE(has(r.err, "zorvane: warning: area GAMES: no report file written: GAMES.DLS (" +
                             dir_.at("FILES/GAMES/GAMES.DLS") +
                             ") is one of the board's own files; the area's history is brought up to date all the "
                             "same\n"))
      << r.err;

  // --ansi=DIR in an area's folder: the same guard for the ANSI files.
  r = run({"-d", "--ansi=DIR"}, "FILES/GAMES");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(testkit::read_file(dir_.at("FILES/GAMES/GAMES.DIR")), games);
  EXPECT_TRUE(has(r.err, "zorvane: warning: area GAMES: no ANSI report file written: GAMES.DIR (" +
                             dir_.at("FILES/GAMES/GAMES.DIR") + ") is one of the board's own files\n"))
      << r.err;
  EXPECT_TRUE(has(testkit::read_file(dir_.at("FILES/GAMES/UTILS.DIR")), "\x1b[1;37m  1 ZIP.EXE"));
  EXPECT_EQ(temporaries("FILES/GAMES"), std::vector<std::string>{});
}

// --- ANSI report files (--ansi=)

// The sequences of the colour code table, and nothing else, may be in an ANSI file.
const char* const kTableSequences[] = {"\x1b[0;31m", "\x1b[7m",    "\x1b[1;37m", "\x1b[1;36m",
                                       "\x1b[1;33m", "\x1b[0;34m", "\x1b[0m"};

// `ansi` with the table's sequences taken out; every ESC that begins none
// of them is added to *foreign, with what follows it.
std::string without_table_sequences(const std::string& ansi, std::vector<std::string>* foreign) {
  std::string plain;
  for (size_t at = 0; at < ansi.size();) {
    if (ansi[at] != '\x1b') {
      plain += ansi[at++];
      continue;
    }
    size_t len = 0;
    for (const char* seq : kTableSequences) {
      if (ansi.compare(at, std::strlen(seq), seq) == 0) len = std::strlen(seq);
    }
    if (len == 0) {
      foreign->push_back(ansi.substr(at, 8));
      len = 1;
    }
    at += len;
  }
  return plain;
}

// A -e= file as its ANSI file must show it: every byte 0x00-0x1F but the
// CR LF line ends, and 0x7F, as '?'.
std::string masked(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      out += "\r\n";
      ++at;
    } else {
      out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
  }
  return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The board's texts hostile to a terminal: the board's name, the areas'
// descriptions, file names and descriptions holding ESC sequences, control
// bytes, CP437 bytes and backslashes. Each ANSI file is its -e= file of the
// same run in colour: without the table's sequences it is that file with the
// control bytes as '?', and no other sequence is in it.
TEST_F(Bulletins, AnAnsiFileIsItsReportFileInColourWithTheTextsControlBytesMasked) {
  testkit::ConfigSpec c;
  c.progpath = "C:\\SL\\";
  c.sysname = "EVIL\x1b[31m \\YE\x9b\xb0 BBS\\";
  testkit::write_file(dir_.at("SL/CONFIG.BBS"), testkit::config_bytes(c));
  testkit::write_file(dir_.at("SL/FILE1.DEF"),
                      crlf_lines({"GAMES;Games \x1b[5m\x82\xc9\xb0\x01\x7f \\RD red \\ZZgone\\;C:\\FILES\\GAMES\\",
                                  "UTILS;Utilities\ttab;C:\\FILES\\UTILS\\"}));
  const char kControls[] = "nul\0 cr\r lf\n eof\x1a del\x7f";
  testkit::write_file(dir_.at("FILES/GAMES/GAMES.DIR"),
                      testkit::dir_bytes({{.name = "DOOM.ZIP", .desc = "Doom \x1b[2J\x1b]0;pwned\x07 \x80\xfe\xff", .times = 9},
                                          {.name = "QUAKE.ZIP", .desc = std::string(kControls, sizeof kControls - 1), .times = 7},
                                          {.name = "\x1b[1mX.ZIP", .desc = "named with ESC", .times = 5},
                                          {.name = "CRLF.ZIP", .desc = "line\r\nbreak", .times = 3}}));
  testkit::write_file(dir_.at("FILES/UTILS/UTILS.DIR"),
                      testkit::dir_bytes({{.name = "ZIP.EXE", .desc = "Zip \\\\back\\slash\\", .times = 4}}));

  Result r = run({"-e=TXT", "--ansi=ans"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(testkit::list_dir(dir_.at("BULL")), (std::vector<std::string>{"GAMES.ANS", "GAMES.TXT", "Global.ANS",
                                                                          "Global.TXT", "UTILS.ANS", "UTILS.TXT"}));
  for (const char* report : {"GAMES", "UTILS", "Global"}) {
    const std::string ansi = testkit::read_file(dir_.at("BULL/" + std::string(report) + ".ANS"));
    // The CR LF in CRLF.ZIP's description is the board's, not a line end.
    const std::string text = replaced(testkit::read_file(dir_.at("BULL/" + std::string(report) + ".TXT")),
                                      "line\r\nbreak", "line??break");
    std::vector<std::string> foreign;
    EXPECT_EQ(without_table_sequences(ansi, &foreign), masked(text)) << report;
    EXPECT_EQ(foreign, std::vector<std::string>{}) << report;
    EXPECT_TRUE(ansi.ends_with("\r\n\x1b[0m")) << report;
    EXPECT_TRUE(has(ansi, "\x1b[1;36mTop \x1b[0;31m10\x1b[1;36m Downloads for \x1b[0;31mEVIL?[31m \x1b[1;33m\x9b\xb0 BBS"))
        << report << ": the title in colour, the board's name masked";
  }
  const std::string games = testkit::read_file(dir_.at("BULL/GAMES.ANS"));
  EXPECT_TRUE(has(games, "\x1b[1;33mGames ?[5m\x82\xc9\xb0?? \x1b[0;31m red gone")) << games;
  EXPECT_TRUE(has(games, "Doom ?[2J?]0;pwned? \x80\xfe\xff\r\n")) << games;
  EXPECT_TRUE(has(games, "nul? cr? lf? eof? del?\r\n")) << games;
  EXPECT_TRUE(has(games, "  3 ?[1mX.ZIP")) << games;
  EXPECT_TRUE(has(games, "line??break\r\n")) << games;
  // A backslash takes the two bytes after it, as strip_color takes them.
  EXPECT_TRUE(has(testkit::read_file(dir_.at("BULL/UTILS.ANS")), "  Zip ackash\r\n"));

  // The same run without --ansi=: the same screen, the same -e= files.
  std::vector<std::string> text_files;
  for (const char* f : {"GAMES.TXT", "UTILS.TXT", "Global.TXT"}) text_files.push_back(testkit::read_file(dir_.at("BULL/") + f));
  Result plain = run({"-e=TXT"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.out, r.out);
  size_t i = 0;
  for (const char* f : {"GAMES.TXT", "UTILS.TXT", "Global.TXT"}) EXPECT_EQ(testkit::read_file(dir_.at("BULL/") + f), text_files[i++]) << f;
}

// --ansi= gives a file to each report the run makes, and no other: it does
// not make per-area reports itself. The screen, the printer and every other
// file are the bytes of the same run without it.
TEST_F(Bulletins, AnsiFilesAreTheReportsTheRunMakesAndChangeNothingElse) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> ansi_files;  // in BULL
  };
  const Case cases[] = {
      {{}, {"Global.ANS"}},
      {{"-d"}, {"GAMES.ANS", "Global.ANS", "UTILS.ANS"}},
      {{"-n"}, {}},
      {{"-n", "-d"}, {"GAMES.ANS", "UTILS.ANS"}},
      {{"-l=UTILS"}, {"Global.ANS", "UTILS.ANS"}},
      {{"-f=ALL.TXT", "-cs", "-5"}, {"Global.ANS"}},
      {{"-e=TXT", "-cf", "-b"}, {"GAMES.ANS", "Global.ANS", "UTILS.ANS"}},
  };
  const std::vector<std::pair<std::string, std::string>> printer = {{"ZORVANE_PRINTER", dir_.at("PRINTED")}};
  // Every file in BULL but the ANSI files, with its bytes; the printer's output.
  auto outputs = [&] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& n : testkit::list_dir(dir_.at("BULL"))) {
      if (!n.ends_with(".ANS")) files.emplace_back(n, testkit::read_file(dir_.at("BULL/" + n)));
    }
    files.emplace_back("(printer)", testkit::read_file(dir_.at("PRINTED")));
    return files;
  };
  auto clear = [&] {
    std::filesystem::remove_all(dir_.at("BULL"));
    std::filesystem::remove(dir_.at("PRINTED"));
    testkit::make_dirs(dir_.at("BULL"));
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    std::vector<std::string> args = c.args;
    args.push_back("-p");
    clear();
    Result without = run(args, "BULL", false, printer);
    ASSERT_EQ(without.exit_code, 0) << label << without.err;
    const auto want = outputs();
    clear();
    args.push_back("--ansi=ANS");
    Result with = run(args, "BULL", false, printer);
    ASSERT_EQ(with.exit_code, 0) << label << with.err;
    EXPECT_EQ(with.out, without.out) << label;
    EXPECT_EQ(with.err, without.err) << label;
    EXPECT_EQ(outputs(), want) << label;
    std::vector<std::string> ansi_files;
    for (const std::string& n : testkit::list_dir(dir_.at("BULL"))) {
      if (n.ends_with(".ANS")) ansi_files.push_back(n);
    }
    EXPECT_EQ(ansi_files, c.ansi_files) << label;
    for (const std::string& n : ansi_files) {
      const std::string ansi = testkit::read_file(dir_.at("BULL/" + n));
      EXPECT_TRUE(ansi.starts_with("\r\n") && ansi.ends_with("\r\n\x1b[0m")) << label << n << ": no banner, the reset last";
    }
  }
}

// The web page (--html=) is put in place only by a run that reaches its end:
// one that fails after the page has taken its first report leaves
// yesterday's page, or none, and no temporary; a page that cannot be
// created ends the run at its own location before any area is scanned.
TEST_F(Bulletins, AFailedRunPublishesNoWebPage) {
  struct Case {
    const char* name;
    bool yesterday;    // a page of an earlier run is there
    const char* html;  // --html='s value
    int code;
    const char* last;  // the end of standard output
  };
  const Case cases[] = {
      {"yesterday's page stays", true, "PAGE.HTML", 100, "Runtime error 100 at 0202:0002.\r\n"},
      {"no page is made", false, "PAGE.HTML", 100, "Runtime error 100 at 0202:0002.\r\n"},
      {"a folder that is not there", false, "GONE/PAGE.HTML", 2, "Runtime error 002 at 0304:0001.\r\n"},
  };
  // UTILS, the second area, has a .DIR cut inside its only entry.
  const std::string utils = testkit::read_file(dir_.at("FILES/UTILS/UTILS.DIR"));
  testkit::write_file(dir_.at("FILES/UTILS/UTILS.DIR"), utils.substr(0, utils.size() - 10));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.at("BULL/PAGE.HTML"));
    if (c.yesterday) testkit::write_file(dir_.at("BULL/PAGE.HTML"), "yesterday");
    Result r = run({"-d", std::string("--html=") + c.html});
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_TRUE(r.out.ends_with(c.last)) << r.out;
    if (c.code == 100) {
      EXPECT_TRUE(has(r.out, "(GAMES)")) << "the run fails after the first area's report";
    }
    if (c.yesterday) {
      EXPECT_EQ(testkit::read_file(dir_.at("BULL/PAGE.HTML")), "yesterday");
    } else {
      EXPECT_FALSE(testkit::file_exists(dir_.at("BULL/PAGE.HTML")));
    }
    EXPECT_FALSE(testkit::file_exists(dir_.at("BULL/GONE")));
    EXPECT_EQ(temporaries("BULL"), std::vector<std::string>{});
  }
}

// The web page changes no other output: for each set of options, the
// screen, standard error, the exit code, the printer, every report file and
// every history file are the bytes of the same run without --html=.
TEST_F(Bulletins, TheWebPageLeavesEveryOtherOutputAsItWas) {
  const std::vector<std::vector<std::string>> option_sets = {
      {"-s", "-d", "-f=ALL.TXT", "-cf", "-cs", "-p"},
      {"-s", "-e=TXT", "-b"},
      {"-d", "-p"},
      {"-n"},
      {"-l=UTILS", "-20", "-e=BBS", "--ansi=ANS"},
  };
  const std::vector<std::pair<std::string, std::string>> printer = {{"ZORVANE_PRINTER", dir_.at("PRINTED")}};
  const std::vector<std::string> histories = {"FILES/GAMES/GAMES.DLS", "FILES/UTILS/UTILS.DLS"};
  // What a run left in the bulletin folder, on the printer and in the
  // history files; each is removed again for the next run.
  auto take_outputs = [&] {
    std::map<std::string, std::string> files;
    for (const std::string& n : testkit::list_dir(dir_.at("BULL"))) files[n] = testkit::read_file(dir_.at("BULL/" + n));
    for (const std::string& h : histories) {
      if (testkit::file_exists(dir_.at(h))) files[h] = testkit::read_file(dir_.at(h));
      std::filesystem::remove(dir_.at(h));
    }
    if (testkit::file_exists(dir_.at("PRINTED"))) files["(printer)"] = testkit::read_file(dir_.at("PRINTED"));
    std::filesystem::remove(dir_.at("PRINTED"));
    std::filesystem::remove_all(dir_.at("BULL"));
    testkit::make_dirs(dir_.at("BULL"));
    return files;
  };
  for (const std::vector<std::string>& options : option_sets) {
    std::string label;
    for (const std::string& o : options) label += o + " ";
    SCOPED_TRACE(label);
    Result without = run(options, "BULL", false, printer);
    ASSERT_EQ(without.exit_code, 0) << without.err;
    const std::map<std::string, std::string> want = take_outputs();

    std::vector<std::string> args = options;
    args.push_back("--html=PAGE.HTML");
    Result with = run(args, "BULL", false, printer);
    std::map<std::string, std::string> got = take_outputs();
    ASSERT_EQ(got.count("PAGE.HTML"), 1u);
    const std::string page = got["PAGE.HTML"];
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n") && page.ends_with("</html>\n")) << page;
    got.erase("PAGE.HTML");
    EXPECT_EQ(with.exit_code, without.exit_code);
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.err, without.err);
    EXPECT_EQ(got, want);
  }
}

// None of the board's own files is ever written as the web page: one the
// run has read already is refused with a warning, and the run goes on; one
// it reads only later is not replaced at the end.
TEST_F(Bulletins, TheBoardsOwnFilesAreNeverTheWebPage) {
  const std::string config = testkit::read_file(dir_.at("SL/CONFIG.BBS"));
  const std::string games = testkit::read_file(dir_.at("FILES/GAMES/GAMES.DIR"));

  Result without = run({}, "SL");
  Result r = run({"--html=CONFIG.BBS"}, "SL");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, without.out);
  EXPECT_EQ(r.err, "zorvane: warning: no web page written: CONFIG.BBS (" + dir_.at("SL/CONFIG.BBS") +
                       ") is one of the board's own files\n");
  EXPECT_EQ(testkit::read_file(dir_.at("SL/CONFIG.BBS")), config);
  EXPECT_EQ(temporaries("SL"), std::vector<std::string>{});

  r = run({"--html=GAMES.DIR"}, "FILES/GAMES");
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(r.out.ends_with("Runtime error 005 at 0304:0004.\r\n")) << r.out;
  EXPECT_TRUE(has(r.err, "GAMES.DIR (" + dir_.at("FILES/GAMES/GAMES.DIR") +
                             ") is one of the board's own files; it is not replaced"))
      << r.err;
  EXPECT_EQ(testkit::read_file(dir_.at("FILES/GAMES/GAMES.DIR")), games);
  EXPECT_EQ(temporaries("FILES/GAMES"), std::vector<std::string>{});
}

}  // namespace
}  // namespace zorvane
