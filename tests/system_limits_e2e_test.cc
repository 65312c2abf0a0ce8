// The real binary under the system's limits and signals, each case on a
// small board of its own: too few descriptors, a file size limit, too
// little memory, SIGTERM / SIGHUP / SIGINT in the middle of a history run,
// standard streams closed at the start, and standard output a pipe whose
// reader goes away. Each case checks the exit code, standard output and
// what is left on the board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/fatal_text.h"
#include "tests/support/history_board.h"
#include "tests/support/testkit.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZORVANE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVANE_UNDER_ASAN 1
#endif
#endif

namespace zorvane {
namespace {

using testkit::HistoryArea;
using testkit::HistoryBoard;
using Clock = std::chrono::steady_clock;

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string binary() {
  const char* other = std::getenv("ZORVANE_TEST_BINARY");
  return other != nullptr ? std::string(other) : std::string(ZORVANE_BINARY);
}

// The binary started by sh once `setup` (ulimit, redirections) has run.
// Descriptors 3 to 9 are closed first, so that none the tests' own process
// leaves open counts against a descriptor limit.
testkit::Launch through_shell(const std::string& setup, const std::vector<std::string>& args,
                              const std::string& cwd,
                              const std::vector<std::pair<std::string, std::string>>& env) {
  testkit::Launch how;
  how.program = "/bin/sh";
  how.argv0 = "sh";
  how.args = {"-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; " + setup + "; exec \"$@\"", "sh", binary()};
  how.args.insert(how.args.end(), args.begin(), args.end());
  how.cwd = cwd;
  how.env = env;
  how.alarm_seconds = 60;
  return how;
}

std::vector<HistoryArea> three_areas() {
  return {
      {.name = "AREA1",
       .files = {{.name = "A1.ZIP", .desc = "Alpha", .times = 50},
                 {.name = "B1.ZIP", .desc = "Bravo", .times = 12}},
       .old = {{"A1.ZIP", 20}, {"B1.ZIP", 5}}},
      {.name = "AREA2",
       .files = {{.name = "E2.ARC", .desc = "Echo", .times = 100},
                 {.name = "F2.ARC", .desc = "Foxtrot", .times = 3}},
       .old = {{"E2.ARC", 40}, {"F2.ARC", 1}}},
      {.name = "AREA3", .files = {{.name = "G3.ZIP", .desc = "Golf", .times = 25}}, .old = {{"G3.ZIP", 4}}},
  };
}

// The areas whose .DLS is not the old one nor the new one; "" when none.
std::string torn_history(const HistoryBoard& board) {
  std::string torn;
  for (size_t a = 0; a < board.size(); ++a) {
    const std::string got = testkit::read_file(board.dls_path(a));
    if (got != board.old_dls(a) && got != board.new_dls(a))
      torn += " " + board.area(a).name + ".DLS is not whole;";
  }
  return torn;
}

// What the areas' folders hold besides NAME.DIR and NAME.DLS; "" when nothing.
std::string leftovers(const HistoryBoard& board) {
  std::string left;
  for (size_t a = 0; a < board.size(); ++a) {
    for (const std::string& f : testkit::list_dir(board.folder(a))) {
      if (f != board.area(a).name + ".DIR" && f != board.area(a).name + ".DLS") left += " " + f;
    }
  }
  return left;
}

std::string board_damage(const HistoryBoard& board) {
  return torn_history(board) + leftovers(board);
}

// "Runtime error NNN at " at the start of the last line of standard output.
bool ends_with_error(const std::string& out, int number) {
  char head[32];
  std::snprintf(head, sizeof head, "Runtime error %03d at ", number);
  size_t last = out.rfind("\r\n", out.size() >= 2 ? out.size() - 3 : 0);
  const std::string line = out.substr(last == std::string::npos ? 0 : last + 2);
  return line.starts_with(head) && line.ends_with(".\r\n") && line.size() == std::string(head).size() + 12;
}

// --- Descriptors

// The sanitizers' runtime needs descriptors of its own (UBSan's vptr check
// opens a pipe to probe memory), so with none left it reports errors that
// are not the program's.
#ifdef ZORVANE_UNDER_ASAN
#define SKIP_UNDER_SANITIZERS() \
  GTEST_SKIP()                  \
      << "the sanitizers' runtime needs descriptors of its own, so a descriptor limit trips it"
#else
#define SKIP_UNDER_SANITIZERS() \
  do {                          \
  } while (0)
#endif

// One descriptor besides the standard three: the definition file takes it,
// so the .DIR's open is the one that fails.
TEST(DescriptorLimit, TooFewForTheDirFileEndsWithError4AtItsOpen) {
  SKIP_UNDER_SANITIZERS();
  HistoryBoard board(three_areas());
  testkit::Result r = testkit::launch(through_shell("ulimit -n 4", {"-s"}, board.root(), board.env()));
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_TRUE(r.out.ends_with(testkit::fatal_text(4, 0x0202'0005))) << r.out;
  EXPECT_EQ(replace_all(r.err, board.root(), "@ROOT@"),
            "zorvane: error: opening a .DIR file (too many open files, memory, an I/O error): "
            "C:\\FILES\\AREA1\\AREA1.DIR (@ROOT@/FILES/AREA1/AREA1.DIR): "
            "Too many open files (area AREA1)\n");
  for (size_t a = 0; a < board.size(); ++a)
    EXPECT_EQ(testkit::read_file(board.dls_path(a)), board.old_dls(a));
  EXPECT_EQ(board_damage(board), "");
}

// Every limit from none beyond the standard three up to enough: the run
// either cannot be loaded, ends with error 4 (too many open files), or
// completes; never with another error, and never with a history file lost.
TEST(DescriptorLimit, EveryLimitEndsWithTooManyOpenFilesOrCompletes) {
  SKIP_UNDER_SANITIZERS();
  HistoryBoard board(three_areas());
  bool completed = false;
  for (int n = 3; n <= 32 && !completed; ++n) {
    board.reset();
    for (const char* report : {"AREA1.TXT", "AREA2.TXT", "AREA3.TXT", "Global.TXT"})
      ::unlink((board.root() + "/" + report).c_str());
    testkit::Result r = testkit::launch(through_shell(
        "ulimit -n " + std::to_string(n), {"-s", "-d", "-e=TXT"}, board.root(), board.env()));
    ASSERT_EQ(r.not_started, "");
    const std::string at = "ulimit -n " + std::to_string(n) + ": exit " +
                           std::to_string(r.exit_code) + "\n" + r.out + r.err;
    if (r.exit_code == 127) {
      EXPECT_TRUE(has(r.err, "error while loading shared libraries")) << at;
      EXPECT_EQ(r.out, "") << at;
    } else if (r.exit_code == 4) {
      EXPECT_TRUE(ends_with_error(r.out, 4)) << at;
      EXPECT_TRUE(has(r.err, "zorvane: error: ") &&
                  r.err.ends_with("Too many open files (area AREA1)\n"))
          << at;
    } else if (r.exit_code == 0) {
      completed = true;
      for (size_t a = 0; a < board.size(); ++a)
        EXPECT_EQ(testkit::read_file(board.dls_path(a)), board.new_dls(a)) << at;
      EXPECT_EQ(r.err, "") << at;
    } else {
      ADD_FAILURE() << at;
    }
    EXPECT_EQ(board_damage(board), "") << at;
  }
  EXPECT_TRUE(completed) << "no limit up to 32 descriptors let the run complete";
}

// --- File size

// Which file grows past the limit.
enum class Big { kReport, kSuccessor };

struct SizeCase {
  const char* name;
  std::vector<std::string> args;
  Big big;
  uint32_t site;         // of the error 101 line
  std::string err;       // standard error, the board's root as @ROOT@
  bool area1_done;       // AREA1's history replaced (the others keep theirs)
  // The report file that grew past the limit ("" for none): it is not put
  // in place (there was none before), and its temporary file is removed.
  const char* unpublished;
};

// AREA1's report, or its successor, bigger than one block of 512 bytes
// (ten entries with long descriptions: a successor of 160 bytes; or 200
// entries: one of 3200 bytes).
std::vector<HistoryArea> size_board(Big big) {
  std::vector<HistoryArea> areas = three_areas();
  areas[0].files.clear();
  areas[0].old.clear();
  const int files = big == Big::kReport ? 10 : 200;
  for (int i = 0; i < files; ++i) {
    const std::string name = "F" + std::to_string(1000 + i) + ".ZIP";
    areas[0].files.push_back({.name = name,
                              .desc = "A description forty characters long....",
                              .times = static_cast<uint32_t>(100 + i)});
    areas[0].old.push_back({name, 1});
  }
  return areas;
}

const std::vector<SizeCase>& size_cases() {
  static const std::vector<SizeCase> all = {
      {"OneReportFile",
       {"-s", "-d", "-f=REPORT.TXT"},
       Big::kReport,
       0x0301'0002,
       "zorvane: error: writing a line to the report file: REPORT.TXT (@ROOT@/REPORT.TXT): "
       "File too large (area AREA1)\n",
       true,
       "REPORT.TXT"},
      {"ReportFilePerArea",
       {"-s", "-d", "-e=TXT"},
       Big::kReport,
       0x0301'0002,
       "zorvane: error: writing a line to the report file: AREA1.TXT (@ROOT@/AREA1.TXT): "
       "File too large (area AREA1)\n",
       true,
       "AREA1.TXT"},
      {"Successor",
       {"-s"},
       Big::kSuccessor,
       0x0202'0013,
       "zorvane: error: flushing a .$$$ successor file to disk: C:\\FILES\\AREA1\\AREA1.$$$ "
       "(@ROOT@/FILES/AREA1/AREA1.$$$): File too large (area AREA1)\n",
       false,
       ""},
  };
  return all;
}

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimit : public testing::TestWithParam<SizeCase> {};

// The limit is one block of sh's ulimit -f: 512 bytes (POSIX, and dash).
TEST_P(FileSizeLimit, EndsWithError101AndLeavesTheHistoryWhole) {
  const SizeCase& c = GetParam();
  HistoryBoard board(size_board(c.big));
  testkit::Result r = testkit::launch(through_shell("ulimit -f 1", c.args, board.root(), board.env()));
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 101) << r.out;
  EXPECT_TRUE(r.out.ends_with(testkit::fatal_text(101, c.site))) << r.out;
  EXPECT_EQ(replace_all(r.err, board.root(), "@ROOT@"), c.err);
  EXPECT_EQ(testkit::read_file(board.dls_path(0)), c.area1_done ? board.new_dls(0) : board.old_dls(0));
  for (size_t a = 1; a < board.size(); ++a)
    EXPECT_EQ(testkit::read_file(board.dls_path(a)), board.old_dls(a)) << a;
  if (*c.unpublished != '\0') {
    EXPECT_FALSE(testkit::file_exists(board.root() + "/" + c.unpublished));
    for (const std::string& n : testkit::list_dir(board.root())) {
      EXPECT_EQ(n.find(".~zorvane."), std::string::npos) << "left behind: " << n;
    }
  }
  // A fatal error leaves what the successor got before the write failed
  // (the signal handlers remove it, a fatal error does not); the next run
  // clears it.
  if (c.big == Big::kSuccessor) {
    EXPECT_EQ(leftovers(board), " AREA1.$$$");
    EXPECT_LE(testkit::read_file(board.successor_path(0)).size(), 512u);
    testkit::Result again = testkit::run_binary({"-s"}, board.root(), board.env());
    EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
    EXPECT_EQ(testkit::read_file(board.dls_path(0)), board.new_dls(0));
  }
  EXPECT_EQ(board_damage(board), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, FileSizeLimit, testing::ValuesIn(size_cases()),
                         [](const testing::TestParamInfo<SizeCase>& p) {
                           return std::string(p.param.name);
                         });

// --- Memory

// Address space limits from too little to load the program up to enough
// for the run, in steps of 16 KiB over the range where the run itself
// starts: each ends as the program is loaded, with error 203 (its fatal
// line, or the error of the system call that met ENOMEM), or completes;
// never with an abort or a crash, and never with a history file lost.
TEST(MemoryLimit, EveryLimitEndsWithError203OrCompletes) {
#ifdef ZORVANE_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory at start, so no run can start "
                  "under ulimit -v";
#else
  HistoryBoard board(three_areas());
  int at_the_allocation = 0;
  bool completed = false;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  auto run_at = [&](long kib) {
    board.reset();
    testkit::Result r = testkit::launch(
        through_shell("ulimit -v " + std::to_string(kib), {"-s", "-d"}, board.root(), board.env()));
    EXPECT_EQ(r.not_started, "");
    const std::string at = "ulimit -v " + std::to_string(kib) + ": exit " + std::to_string(r.exit_code) +
                           "\n" + r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0) + r.err;
    bool stale_allowed = false;
    // The loader killed by its own first mmap failing, before a line of the
    // program runs (a limit just above what maps the program and the loader).
    const bool loader_crashed = r.exit_code == 128 + SIGSEGV && r.out.empty() && r.err.empty();
    if (r.exit_code == 127 || loader_crashed) {
      // The loader: it could not map the program, or set up its first thread.
      EXPECT_EQ(r.out, "") << at;
      EXPECT_FALSE(r.err.starts_with("zorvane: ") || has(r.err, "\nzorvane: ")) << at;
    } else if (r.exit_code == 203 && r.out.ends_with(testkit::fatal_text(203, 0x0000'0001))) {
      ++at_the_allocation;
      EXPECT_EQ(r.err, "zorvane: error: memory ran out\n") << at;
    } else if (r.exit_code == 203) {
      // A system call that met ENOMEM: a fatal error, which leaves the successor as it is.
      EXPECT_TRUE(ends_with_error(r.out, 203)) << at;
      EXPECT_TRUE(r.err.ends_with(": Cannot allocate memory (area AREA1)\n")) << at;
      stale_allowed = true;
    } else if (r.exit_code == 0) {
      completed = true;
    } else {
      ADD_FAILURE() << at;
    }
    EXPECT_EQ(torn_history(board), "") << at;
    if (!stale_allowed) {
      EXPECT_EQ(leftovers(board), "") << at;
    }
    EXPECT_FALSE(testkit::file_exists(board.root() + "/core")) << at;
    if (!leftovers(board).empty()) {
      testkit::Result again = testkit::run_binary({"-s", "-d"}, board.root(), board.env());
      EXPECT_EQ(again.exit_code, 0) << at << "\nthe next run: " << again.out << again.err;
      EXPECT_EQ(leftovers(board), "") << at << "\nafter the next run";
    }
    return loader_crashed ? 127 : r.exit_code;
  };
  // Coarse steps until the program loads, then fine ones from a step back.
  long kib = 1024;
  while (kib < 65536 && run_at(kib) == 127 && Clock::now() < deadline) kib += 256;
  for (long fine = kib - 256; fine <= kib + 16384 && !completed && Clock::now() < deadline; fine += 16)
    run_at(fine);
  EXPECT_TRUE(completed) << "no limit up to " << kib + 16384 << " KiB let the run complete";
  EXPECT_GT(at_the_allocation, 0) << "no limit ran out of memory at an allocation";
  std::printf("[ memory ] the program loads from about %ld KiB; %d limits ended at an allocation\n",
              kib, at_the_allocation);
#endif
}

// --- Signals

enum class Hold {
  kReportFifo,     // AREA2.TXT (-e=) is a FIFO nobody reads: AREA1 and AREA2 are done
  kLockHeld,       // the test holds AREA2.DIR's lock: AREA1 is done, AREA2 not begun
  kSuccessorOpen,  // standard error is a full pipe when the run warns about AREA2's
                   // cut history, between closing AREA2.$$$ and its rename
};

struct SignalCase {
  const char* name;
  int signal;
  Hold hold;
  int exit_code;
};

const SignalCase kSignalCases[] = {
    {"TermAtReportFile", SIGTERM, Hold::kReportFifo, 143},
    {"HupAtReportFile", SIGHUP, Hold::kReportFifo, 129},
    {"TermWaitingForTheLock", SIGTERM, Hold::kLockHeld, 143},
    {"HupWaitingForTheLock", SIGHUP, Hold::kLockHeld, 129},
    {"TermWithTheSuccessorWritten", SIGTERM, Hold::kSuccessorOpen, 143},
    {"HupWithTheSuccessorWritten", SIGHUP, Hold::kSuccessorOpen, 129},
    {"BreakWithTheSuccessorWritten", SIGINT, Hold::kSuccessorOpen, 255},
};

// Waits (a bounded while) until `ready` holds; false when it never did.
template <typename f>
bool wait_until(f ready, int seconds = 20) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!ready()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Whether the process sleeps in a write to a full pipe on its standard
// error: where the kernel says it waits or, when that is hidden, the system
// call it is in (write, on descriptor 2).
bool blocked_in_pipe_write(int pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string wchan = testkit::read_file(proc + "/wchan");
  if (has(wchan, "pipe_write") || has(wchan, "pipe_wait")) return true;
  return (wchan.empty() || wchan == "0") &&
         testkit::read_file(proc + "/syscall").starts_with("1 0x2 ");
}

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalMidRun : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalMidRun, EndsWithItsExitCodeRemovingTheSuccessorAndLeavingTheHistoryWhole) {
  const SignalCase& c = GetParam();
  HistoryBoard board(three_areas(), "SIGNAL BOARD");
  // AREA2's history ends inside a record: the run warns of it between the
  // successor's close and its rename (every entry is found before the cut).
  const std::string cut_history = board.old_dls(1) + "CUT!";
  testkit::write_file(board.dls_path(1), cut_history);
  testkit::set_mtime(board.dls_path(1), 1993, 11, 7);
  const std::string fifo = board.root() + "/hold.fifo";

  testkit::Launch how;
  int lock_fd = -1, pipe_fd = -1;
  bool reached = false;
  const std::vector<std::string> args = {"-s", "-d", "-e=TXT"};
  if (c.hold == Hold::kSuccessorOpen) {
    // The pipe is filled before the run starts, so its first warning blocks.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    pipe_fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe_fd, 0);
    char junk[4096] = {};
    for (int i = 0; i < 1024 && ::write(pipe_fd, junk, sizeof junk) > 0; ++i) {
    }
    how = through_shell("exec 2>'" + fifo + "'", args, board.root(), board.env());
    how.stdout_file = board.root() + "/stdout.txt";
    how.while_running = [&](int pid) {
      reached = wait_until([&] {
        return testkit::file_exists(board.successor_path(1)) && blocked_in_pipe_write(pid);
      });
      ::kill(pid, c.signal);
    };
  } else {
    how.args = args;
    how.cwd = board.root();
    how.env = board.env();
    how.alarm_seconds = 60;
    how.stdout_file = board.root() + "/stdout.txt";
    if (c.hold == Hold::kReportFifo) {
      ASSERT_EQ(::mkfifo((board.root() + "/AREA2.TXT").c_str(), 0600), 0);
      how.while_running = [&](int pid) {
        reached = wait_until([&] { return testkit::read_file(board.dls_path(1)) == board.new_dls(1); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // on to the FIFO's open
        ::kill(pid, c.signal);
      };
    } else {
      lock_fd = ::open(board.dir_path(1).c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(lock_fd, 0);
      ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);
      how.env.push_back({"ZORVANE_LOCK_WAIT", "600"});
      how.while_running = [&](int pid) {
        reached = wait_until([&] { return testkit::read_file(board.dls_path(0)) == board.new_dls(0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into the wait for the lock
        ::kill(pid, c.signal);
      };
    }
  }
  testkit::Result r = testkit::launch(how);
  if (lock_fd >= 0) ::close(lock_fd);
  if (pipe_fd >= 0) ::close(pipe_fd);
  ASSERT_EQ(r.not_started, "");
  ASSERT_TRUE(reached) << "the run did not reach the point where it is held";
  EXPECT_EQ(r.exit_code, c.exit_code);
  const std::string out = testkit::read_file(how.stdout_file);
  EXPECT_FALSE(has(out, "Runtime error")) << out;
  EXPECT_TRUE(has(out, "(AREA1) from 11-07-93 to ")) << out;
  // AREA1 is done in every case, AREA2 only when held at its report file,
  // AREA3 never begun.
  EXPECT_EQ(testkit::read_file(board.dls_path(0)), board.new_dls(0));
  EXPECT_EQ(testkit::read_file(board.dls_path(1)),
            c.hold == Hold::kReportFifo ? board.new_dls(1) : cut_history);
  EXPECT_EQ(testkit::read_file(board.dls_path(2)), board.old_dls(2));
  for (size_t a = 0; a < board.size(); ++a) {
    EXPECT_FALSE(testkit::file_exists(board.successor_path(a))) << board.area(a).name << ".$$$ left";
    EXPECT_EQ(testkit::list_dir(board.folder(a)).size(), 2u) << board.area(a).name;
  }
  if (c.hold == Hold::kLockHeld) {
    EXPECT_EQ(r.err,
              "zorvane: warning: area AREA2: another history run holds C:\\FILES\\AREA2\\AREA2.DIR; "
              "waiting up to 600 s (ZORVANE_LOCK_WAIT)\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalMidRun, testing::ValuesIn(kSignalCases),
                         [](const testing::TestParamInfo<SignalCase>& p) {
                           return std::string(p.param.name);
                         });

// --- Standard streams closed at the start

struct ClosedCase {
  const char* name;
  const char* setup;  // the redirections that close them
};

const ClosedCase kClosedCases[] = {
    {"Output", "exec >&-"},
    {"Error", "exec 2>&-"},
    {"Input", "exec <&-"},
    {"AllThree", "exec <&- >&- 2>&-"},
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedStreams : public testing::TestWithParam<ClosedCase> {};

// With standard output (or error) closed, the report file would get the
// number of the closed stream, and with it the screen's lines (or the
// warnings): each line of the file must be there once, and nothing else.
TEST_P(ClosedStreams, TheReportFileHoldsEachLineOnce) {
  const ClosedCase& c = GetParam();
  HistoryBoard board({{.name = "AREA1",
                       .files = {{.name = "A1.ZIP", .desc = "Alpha", .times = 50},
                                 {.name = "B1.ZIP", .desc = "Bravo", .times = 12}},
                       .old = {{"A1.ZIP", 20}, {"B1.ZIP", 5}}}},
                     "CLOSED BOARD");
  // An area with no folder: its warning comes once the report file is open.
  testkit::write_file(board.def_file(), testkit::crlf_lines({"AREA1;First area;C:\\FILES\\AREA1\\",
                                                             "GONE;Gone;C:\\FILES\\GONE\\"}));
  testkit::Result r = testkit::launch(
      through_shell(c.setup, {"-s", "-f=REPORT.TXT"}, board.root(), board.env()));
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(testkit::read_file(board.dls_path(0)), board.new_dls(0));
  EXPECT_EQ(board_damage(board), "");
  const bool error_closed = has(c.setup, "2>&-");
  EXPECT_EQ(r.err, error_closed
                       ? ""
                       : "zorvane: warning: area GONE skipped: cannot open its directory file "
                         "C:\\FILES\\GONE\\GONE.DIR (" +
                             board.root() +
                             "/FILES/GONE): no directory "
                             "FILES\\GONE under " +
                             board.root() + "\n");
  time_t now = ::time(nullptr);
  struct tm tm;
  ::localtime_r(&now, &tm);
  char today[32];
  std::snprintf(today, sizeof today, "%02d-%02d-%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100);
  EXPECT_EQ(testkit::read_file(board.root() + "/REPORT.TXT"),
            testkit::crlf_lines({
                "",
                "zorvane - Zorvane, Ver. 1.00",
                "",
                "",
                // 57 characters, centred in 80: 11 spaces before.
                std::string("           Top 10 Downloads for CLOSED BOARD (Global) as of ") + today,
                "",
                "No.  Filename     Size D/Ls  Date      Description",
                "---------------------------------------------------------------------------",
                "  1 A1.ZIP         1.0K  30  01-01-90  Alpha",
                "  2 B1.ZIP         1.0K   7  01-01-90  Bravo",
            }));
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedStreams, testing::ValuesIn(kClosedCases),
                         [](const testing::TestParamInfo<ClosedCase>& p) {
                           return std::string(p.param.name);
                         });

// --- Standard output a pipe whose reader goes away

// As `zorvane ... | head -c 100`: the reader takes the first 100 bytes and
// closes its end. SIGPIPE is ignored, so the next write to the screen fails
// with EPIPE, a write that cannot be completed: error 101 at the screen's
// site. Its fatal line goes to the same closed pipe and is lost (the fault
// enumeration, tests/reliability_fault_test.cc, sees it in-process for
// EPIPE at every screen write); standard error says what failed.
struct EarlyCloseCase {
  const char* name;
  std::vector<std::string> args;  // each with -80: AREA1's report lists all its 80 files
};

const EarlyCloseCase kEarlyCloseCases[] = {
    {"AllTimeReportFile", {"-80", "-d", "-f=REPORT.TXT"}},
    {"AllTimeReportFilePerArea", {"-80", "-e=BBS"}},
    {"HistoryReportFile", {"-80", "-s", "-d", "-f=REPORT.TXT"}},
    {"HistoryReportFilePerArea", {"-80", "-s", "-d", "-e=BBS"}},
};

void PrintTo(const EarlyCloseCase& c, std::ostream* os) { *os << c.name; }

// AREA1's report alone (80 lines of some 74 bytes) is more than the pipe
// holds (one page) and the 100 bytes read, so however late the reader goes
// away the run is still in AREA1's report: the write fails there.
std::vector<HistoryArea> pipe_board_areas() {
  std::vector<HistoryArea> areas = three_areas();
  areas[0].files.clear();
  areas[0].old.clear();
  for (int i = 0; i < 80; ++i) {
    const std::string name = "F" + std::to_string(1000 + i) + ".ZIP";
    areas[0].files.push_back({.name = name,
                              .desc = "A description thirty long....",
                              .times = static_cast<uint32_t>(100 + i)});
    areas[0].old.push_back({name, 1});
  }
  return areas;
}

class EarlyClosedOutput : public testing::TestWithParam<EarlyCloseCase> {};

TEST_P(EarlyClosedOutput, EndsWithError101AndLeavesNoTemporary) {
  const EarlyCloseCase& c = GetParam();
  HistoryBoard board(pipe_board_areas(), "PIPE BOARD");
  testkit::TempDir pipe_dir;
  const std::string fifo = pipe_dir.at("screen");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is there before the run opens the FIFO as its standard output.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);  // the reads below wait for the run

  testkit::Launch how;
  how.args = c.args;
  how.cwd = board.root();
  how.env = board.env();
  how.stdout_file = fifo;
  how.alarm_seconds = 60;
  std::string head;
  bool closed = false;
  how.while_running = [&](int) {
    char buf[100];
    while (head.size() < sizeof buf) {
      const ssize_t n = ::read(reader, buf, sizeof buf - head.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    ::close(reader);
    closed = true;
  };
  testkit::Result r = testkit::launch(how);
  if (!closed) ::close(reader);
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 101) << r.err;
  // The banner (an empty line, the banner line, an empty line), then AREA1's report.
  EXPECT_EQ(head.size(), 100u);
  EXPECT_TRUE(head.starts_with("\r\nzorvane - Zorvane, Ver. 1.00\r\n\r\n")) << head;
  // The reason in the host's own words: Windows says its pipe is not connected.
  EXPECT_TRUE(r.err == "zorvane: error: writing a line to the screen: standard output: Broken pipe (area AREA1)\n" ||
              r.err == "zorvane: error: writing a line to the screen: standard output: Pipe not connected (area AREA1)\n")
      << r.err;
  for (const std::string& n : testkit::list_dir(board.root())) {
    EXPECT_EQ(n.find(".~zorvane."), std::string::npos) << "left behind: " << n;
  }
  // No report was finished: none is put in place.
  for (const char* report : {"REPORT.TXT", "AREA1.BBS", "Global.BBS"}) {
    EXPECT_FALSE(testkit::file_exists(board.root() + "/" + report)) << report;
  }
  // Every history file is whole, and no successor is left. Today a history
  // run has replaced AREA1's history before it writes AREA1's report, so
  // AREA1's is the new one; AREA2 and AREA3 keep theirs.
  EXPECT_EQ(board_damage(board), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlyClosedOutput, testing::ValuesIn(kEarlyCloseCases),
                         [](const testing::TestParamInfo<EarlyCloseCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace zorvane
