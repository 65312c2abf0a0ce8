// Damaged and hostile inputs, each run through the real binary on a small
// board: truncated and random configuration records, directory and history
// files, text fields whose length byte says 255, definition and name list
// files with NUL bytes, endless lines, no line ends or binary garbage, a
// report file on a full disk or in a read-only directory, and unreadable
// board directories. Every case states its outcome: the exit code, the last
// line, and what became of the area's history file. None may crash, and no
// history file may be lost or left half written.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <filesystem>
#include <random>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::TempDir;

// One area (AREA1, two files) found through one definition file in C:\SYS,
// with an old history file. A fault-free history run counts FILE1.ZIP 6
// (10 now, 4 at the last run) and FILE2.ZIP 5 (no history).
struct Board {
  TempDir tmp;
  std::string config;
  std::string def = testkit::crlf_lines({"AREA1;Area one;C:\\AREA1\\"});
  std::string dir = testkit::dir_bytes({{.name = "FILE1.ZIP", .desc = "First", .times = 10},
                                        {.name = "FILE2.ZIP", .desc = "Second", .times = 5}});
  std::string dls = testkit::dls_bytes({{"FILE1.ZIP", 4}});
  std::string dls_name = "AREA1.DLS";
  std::string config_name = "CONFIG.BBS";

  Board() {
    testkit::ConfigSpec c;
    c.progpath = "C:\\SYS";
    config = testkit::config_bytes(c);
  }
  void write() {
    testkit::write_file(tmp.at(config_name), config);
    testkit::write_file(tmp.at("SYS/FILE1.DEF"), def);
    testkit::write_file(tmp.at("AREA1/AREA1.DIR"), dir);
    testkit::write_file(tmp.at("AREA1/" + dls_name), dls);
  }
  std::string history() const { return testkit::read_file(tmp.at("AREA1/" + dls_name)); }
  std::vector<std::pair<std::string, std::string>> env() const { return {{"ZORVANE_DRIVE_C", tmp.path()}}; }
};

const std::string kNewHistory = testkit::dls_bytes({{"FILE1.ZIP", 10}, {"FILE2.ZIP", 5}});

enum class History { kOld, kNew, kWhole };  // kWhole: old, or a whole new one

std::string random_bytes(uint32_t seed, size_t n) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string last_line(const std::string& out) {
  if (out.size() < 2) return out;
  size_t start = out.rfind('\n', out.size() - 2);
  return out.substr(start == std::string::npos ? 0 : start + 1);
}

struct Case {
  std::string name{};
  std::function<void(Board&)> damage{};  // before the board is written
  std::vector<std::string> args = {"-s", "-d"};
  std::string cwd{};  // where the run starts, under the board ("": the board itself)
  int code = 0;
  std::string last{};  // the last line of the output, when it is fixed
  History history = History::kNew;
  std::function<void(Board&)> after_write{};  // after the board is written (permissions, links)
  bool unprivileged = false;
  std::function<void(const Board&, const testkit::Result&)> check{};
};

std::string cut(std::string s, size_t n) { return s.substr(0, n); }

// The temporaries a run leaves anywhere under the board (successors
// *.$$$, report files' *.~zorvane.*), as " name" each; "" when none. However
// a run ends, it leaves none.
std::string temporaries_left(const std::string& root) {
  std::string left;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(
           root, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.ends_with(".$$$") || name.find(".~zorvane.") != std::string::npos) left += " " + name;
  }
  return left;
}

// A string literal with its NUL bytes.
template <size_t n>
std::string lit(const char (&s)[n]) {
  return std::string(s, n - 1);
}

// A text field of `cap` characters whose length byte says 255.
void long_text(std::string& rec, size_t at, size_t cap, const std::string& chars) {
  rec[at] = static_cast<char>(255);
  for (size_t i = 0; i < cap; ++i) rec[at + 1 + i] = i < chars.size() ? chars[i] : 'x';
}

std::vector<Case> cases() {
  std::vector<Case> c;
  auto no_fatal = [](const Board&, const testkit::Result& r) {
    EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;
  };

  // The configuration record: short records fill the leading fields only.
  c.push_back({.name = "config of 0 bytes: no system path but the current directory, nothing scanned",
               .damage = [](Board& b) { b.config.clear(); },
               .history = History::kOld,
               .check = no_fatal});
  c.push_back({.name = "config of 1 byte: a name length and no name",
               .damage = [](Board& b) { b.config = std::string(1, '\x1e'); },
               .history = History::kOld,
               .check = no_fatal});
  c.push_back({.name = "config of 846 bytes: the five first paths, VERSION 0",
               .damage = [](Board& b) { b.config = cut(b.config, 846); }});
  c.push_back({.name = "config of 2431 bytes: the last byte of ALT_PROG_PATH missing",
               .damage = [](Board& b) { b.config = cut(b.config, 2431); }});
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    c.push_back({.name = "config of random bytes, seed " + std::to_string(seed),
                 .damage = [seed](Board& b) { b.config = random_bytes(seed, seed % 2 ? 2432 : 100 + seed * 150); },
                 .history = History::kOld,
                 .check = no_fatal});
  }

  // The directory file: a partial record is error 100 where it is read.
  c.push_back({.name = ".DIR with only part of its header",
               .damage = [](Board& b) { b.dir = cut(b.dir, 40); },
               .code = 100,
               .last = "Runtime error 100 at 0202:0001.\r\n",
               .history = History::kOld});
  c.push_back({.name = ".DIR with an empty file",
               .damage = [](Board& b) { b.dir.clear(); },
               .code = 100,
               .last = "Runtime error 100 at 0202:0001.\r\n",
               .history = History::kOld});
  c.push_back({.name = ".DIR with a partial last record",
               .damage = [](Board& b) { b.dir = cut(b.dir, b.dir.size() - 10); },
               .code = 100,
               .last = "Runtime error 100 at 0202:0002.\r\n",
               .history = History::kOld});
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    // Whole records of random bytes read cleanly; others end with error 100.
    size_t size = seed % 2 ? 86 * (seed % 7 + 1) : 13 * seed + 1;
    c.push_back({.name = ".DIR of random bytes, seed " + std::to_string(seed),
                 .damage = [seed, size](Board& b) { b.dir = random_bytes(seed, size); },
                 .code = size % 86 == 0 ? 0 : 100,
                 .history = size % 86 == 0 ? History::kWhole : History::kOld});
  }

  // The history file: a partial record is error 100 when the lookup reads it.
  c.push_back({.name = ".DLS with a partial record that a lookup reads",
               .damage = [](Board& b) { b.dls += "\x05" "FIL"; },
               .code = 100,
               .last = "Runtime error 100 at 0202:0016.\r\n",
               .history = History::kOld});
  c.push_back({.name = ".DLS with a partial record after every name looked up",
               .damage = [](Board& b) { b.dls = testkit::dls_bytes({{"FILE1.ZIP", 4}, {"FILE2.ZIP", 1}}) + "\x05" "FIL"; },
               .check = [](const Board&, const testkit::Result& r) {
                 EXPECT_NE(r.out.find("FILE2.ZIP"), std::string::npos);
               }});
  c.push_back({.name = ".DLS that is a directory: kept, and the run ends at the rename",
               .damage = [](Board& b) { b.dls_name = "AREA1.DLS/x"; },
               .code = 5,
               .last = "Runtime error 005 at 0202:0018.\r\n",
               .history = History::kOld});

  // Length bytes of 255 in every text field: each is cut to its capacity.
  c.push_back({.name = "length bytes of 255 in every text field of CONFIG.BBS, .DIR and .DLS",
               .damage = [](Board& b) {
                 // SYSNAME (30) and every path (40); the path fields hold C:\SYS and backslashes.
                 std::string slashes = "C:\\SYS" + std::string(34, '\\');
                 long_text(b.config, 0, 30, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
                 for (size_t at : {39u, 80u, 521u, 678u, 760u, 1363u, 2391u}) long_text(b.config, at, 40, slashes);
                 // Entry NAME (12), DESCRIP (40), PWTYPE (2), EXTRA (8) of both entries.
                 for (size_t rec = 86; rec < b.dir.size(); rec += 86) {
                   long_text(b.dir, rec + 1, 12, rec == 86 ? "LONGNAME.ZIP" : "OTHERNAM.ZIP");
                   long_text(b.dir, rec + 14, 40, "D");
                   long_text(b.dir, rec + 73, 2, "PW");
                   long_text(b.dir, rec + 77, 8, "EXTRAEXT");
                 }
                 b.dls = testkit::dls_bytes({{"X", 4}});
                 long_text(b.dls, 0, 12, "LONGNAME.ZIP");
               },
               .history = History::kWhole,
               .check = [](const Board& b, const testkit::Result& r) {
                 EXPECT_NE(r.out.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 (AREA1)"), std::string::npos) << r.out;
                 // LONGNAME.ZIP: 10 now, 4 at the last run.
                 EXPECT_NE(r.out.find("LONGNAME.ZIP   1.0K   6"), std::string::npos) << r.out;
                 EXPECT_NE(r.out.find("Dxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n"), std::string::npos);
                 EXPECT_EQ(b.history(), testkit::dls_bytes({{"LONGNAME.ZIP", 10}, {"OTHERNAM.ZIP", 5}}));
               }});

  // Every byte 255: every length byte of every text field says 255.
  c.push_back({.name = "CONFIG.BBS of 2432 bytes 255: every field cut to its capacity, no path found",
               .damage = [](Board& b) { b.config = std::string(2432, '\xff'); },
               .history = History::kOld,
               .check = no_fatal});
  c.push_back({.name = ".DIR whose header and entries are bytes 255",
               .damage = [](Board& b) { b.dir = std::string(3 * 86, '\xff'); },
               .history = History::kWhole,
               .check = [](const Board& b, const testkit::Result& r) {
                 EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;
                 // Each active entry saved with its name cut to 12 and its counter as read.
                 std::string rec = std::string(1, '\x0c') + std::string(15, '\xff');
                 EXPECT_EQ(b.history(), rec + rec);
               }});
  c.push_back({.name = ".DLS of bytes 255",
               .damage = [](Board& b) { b.dls = std::string(64, '\xff'); },
               .check = no_fatal});

  // Definition files.
  c.push_back({.name = "definition file with NUL bytes in a description and in a path",
               .damage = [](Board& b) {
                 b.def = lit("AREA9;De\0sc;C:\\AREA1\\\0junk\\\r\n") + lit("AREA1;Area\0one;C:\\AREA1\\\r\n");
               },
               .check = no_fatal});
  // The host cuts a name at a NUL byte; such a name must find nothing, not
  // the board's own file in front of the NUL (which the successor file
  // would then empty).
  c.push_back({.name = "definition file whose path holds a NUL after the name of a board file",
               .damage = [](Board& b) { b.def = lit("Q;d;C:\\AREA1\\AREA1.DIR\0\r\n") + b.def; },
               .check = [](const Board& b, const testkit::Result& r) {
                 EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;
                 EXPECT_EQ(testkit::read_file(b.tmp.at("AREA1/AREA1.DIR")), b.dir) << "the board's .DIR was changed";
               }});
  c.push_back({.name = "definition file with a 10,000-character line",
               .damage = [](Board& b) {
                 b.def = "AREA1;" + std::string(9990, 'x') + ";C:\\AREA1\\\r\n" + b.def;
               },
               .check = no_fatal});
  c.push_back({.name = "definition file with no line end",
               .damage = [](Board& b) { b.def = "AREA1;Area one;C:\\AREA1\\"; }});
  c.push_back({.name = "definition file of NUL bytes only",
               .damage = [](Board& b) { b.def = std::string(300, '\0'); },
               .history = History::kOld,
               .check = no_fatal});
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    // A Ctrl-Z in the garbage ends the file before the area's line.
    std::string garbage = random_bytes(seed, 64 + seed * 97);
    c.push_back({.name = "definition file of binary garbage, seed " + std::to_string(seed),
                 .damage = [garbage](Board& b) { b.def = garbage + "\r\n" + b.def; },
                 .history = garbage.find('\x1a') == std::string::npos ? History::kNew : History::kOld,
                 .check = no_fatal});
  }

  // Name list files (-l=@NAMES): the area is scanned when its name is on a line.
  std::vector<std::string> listed = {"-s", "-d", "-l=@NAMES"};
  auto list_case = [&](std::string name, std::string list, History h) {
    c.push_back({.name = std::move(name),
                 .damage = [list](Board& b) { testkit::write_file(b.tmp.at("NAMES.LST"), list); },
                 .args = listed,
                 .history = h,
                 .check = no_fatal});
  };
  list_case("name list with NUL bytes", lit("AR\0EA1\r\n\0\r\nAREA1\r\n"), History::kNew);
  list_case("name list with a 10,000-character line", std::string(10000, 'Q') + "\r\narea1\r\n", History::kNew);
  list_case("name list with no line end", "area1", History::kNew);
  list_case("name list of NUL bytes only", std::string(500, '\0'), History::kOld);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    list_case("name list of binary garbage, seed " + std::to_string(seed), random_bytes(seed + 100, 50 + seed * 61),
              History::kOld);
  }

  // Output on a full disk: a device takes no temporary, so its bytes are
  // held and written at the run's end, report files before history files:
  // the write fails there, and no history file has moved on.
  c.push_back({.name = "report file on a full disk (-f=/dev/full)",
               .args = {"-s", "-d", "-f=/dev/full"},
               .code = 101,
               .last = "Runtime error 101 at 0104:0003.\r\n",
               .history = History::kOld,
               .check = [](const Board& b, const testkit::Result& r) {
                 // The device's host path and the host's words for a full disk
                 // differ by host (Wine: "/DEV/FULL", "Disk full").
                 const std::string head =
                     "zorvane: error: putting the run's files in place (renaming one, or writing one held in "
                     "memory): /DEV/FULL (";
                 EXPECT_TRUE(r.err.starts_with(head)) << r.err;
                 EXPECT_NE(r.err.find("; put in place: 0 of 1 report files, 0 of 1 history files; not put in place: "
                                      "/DEV/FULL ("),
                           std::string::npos)
                     << r.err;
                 EXPECT_TRUE(r.err.ends_with("), " + b.tmp.at("AREA1/AREA1.DLS") + "\n")) << r.err;
                 EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
               }});

  // Permissions, as an ordinary user.
  c.push_back({.name = "report file in a read-only directory",
               .args = {"-s", "-d", "-f=RO\\REPORT.TXT"},
               .code = 1,
               .last = "Error - Can't open output file --> RO\\REPORT.TXT\r\n",
               .history = History::kOld,
               .after_write = [](Board& b) {
                 testkit::make_dirs(b.tmp.at("RO"));
                 ::chmod(b.tmp.at("RO").c_str(), 0555);
               },
               .unprivileged = true,
               .check = [](const Board& b, const testkit::Result&) {
                 EXPECT_FALSE(testkit::file_exists(b.tmp.at("RO/REPORT.TXT")));
               }});
  c.push_back({.name = "per-area report files in a read-only current directory",
               .args = {"-s", "-e=TXT", "-i=C:"},
               .cwd = "RO",
               .code = 5,
               .last = "Runtime error 005 at 0302:0001.\r\n",
               .history = History::kOld,  // a run that ends early puts nothing in place
               .after_write = [](Board& b) {
                 testkit::make_dirs(b.tmp.at("RO"));
                 ::chmod(b.tmp.at("RO").c_str(), 0555);
               },
               .unprivileged = true});
  c.push_back({.name = "area directory that cannot be read or entered: skipped",
               .history = History::kOld,
               .after_write = [](Board& b) { ::chmod(b.tmp.at("AREA1").c_str(), 0); },
               .unprivileged = true,
               .check = no_fatal});
  c.push_back({.name = "area directory that cannot be listed (lower-case host names): skipped",
               .damage = [](Board& b) {
                 testkit::write_file(b.tmp.at("AREA1/area1.dir"), b.dir);
                 b.dir.clear();
                 b.dls_name = "area1.dls";
               },
               .history = History::kOld,
               .after_write = [](Board& b) {
                 ::unlink(b.tmp.at("AREA1/AREA1.DIR").c_str());
                 ::chmod(b.tmp.at("AREA1").c_str(), 0311);
               },
               .unprivileged = true,
               .check = no_fatal});
  c.push_back({.name = "system directory that cannot be read: no definition file, nothing scanned",
               .history = History::kOld,
               .after_write = [](Board& b) { ::chmod(b.tmp.at("SYS").c_str(), 0); },
               .unprivileged = true,
               .check = no_fatal});
  c.push_back({.name = "board directory that cannot be listed: config.bbs is not found",
               .damage = [](Board& b) { b.config_name = "config.bbs"; },
               .code = 1,
               .last = "Error - Can't find config file  --> CONFIG.BBS\r\n",
               .history = History::kOld,
               .after_write = [](Board& b) { ::chmod(b.tmp.path().c_str(), 0311); },
               .unprivileged = true});
  return c;
}

TEST(DamagedInputs, EachEndsAsStatedAndNoHistoryIsLost) {
  std::vector<Case> all = cases();
  int tried = 0, skipped = 0;
  std::string skip_reason;
  for (const Case& k : all) {
    SCOPED_TRACE(k.name);
    Board b;
    if (k.damage) k.damage(b);
    b.write();
    const std::string old_history = b.history();
    if (k.after_write) k.after_write(b);
    testkit::Launch how;
    how.args = k.args;
    how.cwd = k.cwd.empty() ? b.tmp.path() : b.tmp.at(k.cwd);
    how.env = b.env();
    if (k.unprivileged) {
      how.unprivileged = true;
      how.minimal_env = true;
      if (::geteuid() == 0) {
        // The board belongs to the user the run drops to, so its permission bits count.
        std::error_code ec;
        ::lchown(b.tmp.path().c_str(), 65534, 65534);
        for (const auto& e : std::filesystem::recursive_directory_iterator(b.tmp.path(), ec)) {
          ::lchown(e.path().c_str(), 65534, 65534);
        }
      }
    }
    testkit::Result r = testkit::launch(how);
    if (k.unprivileged && !r.not_started.empty()) {
      // User nobody cannot be had here, or cannot reach the board or the binary.
      ++skipped;
      skip_reason = r.not_started;
      continue;
    }
    ASSERT_EQ(r.not_started, "");
    ++tried;
    // A run that scanned no area has failed: exit 1, its reason the last
    // line on standard error, no report file replaced.
    const bool nothing_scanned = r.err.find("error: ") != std::string::npos &&
                                 r.err.find("so no area was scanned") != std::string::npos;
    const int want_code = k.code == 0 && nothing_scanned ? 1 : k.code;
    EXPECT_EQ(r.exit_code, want_code) << last_line(r.out) << r.err;
    if (nothing_scanned) {
      EXPECT_TRUE(r.err.ends_with("no report file was replaced\n")) << r.err;
    }
    if (!k.last.empty()) {
      EXPECT_EQ(last_line(r.out), k.last);
    }
    EXPECT_LT(r.exit_code, 128) << "killed by a signal";
    // Put permissions back so the history can be read.
    ::chmod(b.tmp.at("AREA1").c_str(), 0755);
    std::string now = b.history();
    switch (k.history) {
      case History::kOld: EXPECT_EQ(now, old_history) << "history changed"; break;
      case History::kNew: EXPECT_EQ(now, kNewHistory) << "history not rewritten"; break;
      case History::kWhole:
        EXPECT_TRUE(now == old_history || (now.size() % 16 == 0 && r.exit_code == 0)) << "history damaged";
        break;
    }
    if (k.check) k.check(b, r);
    EXPECT_EQ(temporaries_left(b.tmp.path()), "");
  }
  std::printf("[ damaged inputs ] %d cases run, %d skipped%s%s\n", tried, skipped,
              skipped ? ": " : "", skip_reason.c_str());
  if (skipped > 0) GTEST_SKIP() << skipped << " permission cases skipped: " << skip_reason;
}

}  // namespace
}  // namespace zorvane
