// The real binary under the system's limits and signals, each case on a
// small board of its own: too few descriptors, a file size limit, too
// little memory, SIGTERM / SIGHUP / SIGINT in the middle of a history run
// and while it puts its files in place, standard streams closed at the
// start, standard output a pipe whose reader goes away, and a FIFO in a
// report file's place. Each case checks the exit code, standard output and
// what is left on the board: a run puts its report and history files in
// place together at its end, so one that ends any other way leaves every
// one of them as it was, and no temporary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The areas whose .DLS is not the one from before the run; "" when none.
std::string moved_on(const HistoryBoard& board) {
  std::string moved;
  for (size_t a = 0; a < board.size(); ++a) {
    if (testkit::read_file(board.dls_path(a)) != board.old_dls(a)) moved += " " + board.area(a).name + ".DLS;";
  }
  return moved;
}

// What the areas' folders hold besides NAME.DIR and NAME.DLS (a successor
// NAME.$$$ above all), and the report files' temporaries (NAME.~zorvane.*)
// in the board's root, where the report files go; "" when nothing.
std::string leftovers(const HistoryBoard& board) {
  std::string left;
  for (size_t a = 0; a < board.size(); ++a) {
    for (const std::string& f : testkit::list_dir(board.folder(a))) {
      if (f != board.area(a).name + ".DIR" && f != board.area(a).name + ".DLS") left += " " + f;
    }
  }
  for (const std::string& f : testkit::list_dir(board.root())) {
    if (has(f, ".~zorvane.")) left += " " + f;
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

// Two descriptors besides the standard three: the board's lock holds one
// (the descriptor the lock is taken through; its folder's is closed once the
// lock is held) and the definition file the other, so the .DIR's open is
// the one that fails.
TEST(DescriptorLimit, TooFewForTheDirFileEndsWithError4AtItsOpen) {
  SKIP_UNDER_SANITIZERS();
  HistoryBoard board(three_areas());
  testkit::Result r = testkit::launch(through_shell("ulimit -n 5", {"-s"}, board.root(), board.env()));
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

// Every limit from none beyond the standard three up to enough, with
// report files (-e=) and without: the run either cannot be loaded, ends
// with error 4 (too many open files), or completes; never with another
// error, and never with a history file lost. Error 4 comes at the board's
// lock, at a report file's creation or in AREA1, and puts nothing in place:
// no history moves on, no report file appears.
TEST(DescriptorLimit, EveryLimitEndsWithTooManyOpenFilesOrCompletes) {
  SKIP_UNDER_SANITIZERS();
  HistoryBoard board(three_areas());
  const std::vector<std::string> reports = {"AREA1.TXT", "AREA2.TXT", "AREA3.TXT", "Global.TXT"};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-s", "-d", "-e=TXT"}, std::vector<std::string>{"-s", "-d"}}) {
    bool completed = false;
    for (int n = 3; n <= 32 && !completed; ++n) {
      board.reset();
      for (const std::string& report : reports) ::unlink((board.root() + "/" + report).c_str());
      testkit::Result r =
          testkit::launch(through_shell("ulimit -n " + std::to_string(n), args, board.root(), board.env()));
      ASSERT_EQ(r.not_started, "");
      const std::string at = "ulimit -n " + std::to_string(n) + ", " + args.back() + ": exit " +
                             std::to_string(r.exit_code) + "\n" + r.out + r.err;
      if (r.exit_code == 127) {
        EXPECT_TRUE(has(r.err, "error while loading shared libraries")) << at;
        EXPECT_EQ(r.out, "") << at;
      } else if (r.exit_code == 4) {
        EXPECT_TRUE(ends_with_error(r.out, 4)) << at;
        EXPECT_TRUE(has(r.err, "zorvane: error: ") &&
                    (r.err.ends_with(": Too many open files\n") ||
                     r.err.ends_with(": Too many open files (area AREA1)\n")))
            << at;
        EXPECT_EQ(moved_on(board), "") << at;
        for (const std::string& report : reports)
          EXPECT_FALSE(testkit::file_exists(board.root() + "/" + report)) << at << report;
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
    EXPECT_TRUE(completed) << "no limit up to 32 descriptors let the run complete with " << args.back();
  }
}

// --- File size

// Which file grows past the limit.
enum class Big { kReport, kSuccessor };

// However far the run got, nothing is put in place: every history file
// stays as it was.
struct SizeCase {
  const char* name;
  std::vector<std::string> args;
  Big big;
  uint32_t site;         // of the error 101 line
  std::string err;       // standard error, the board's root as @ROOT@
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
       "REPORT.TXT"},
      {"ReportFilePerArea",
       {"-s", "-d", "-e=TXT"},
       Big::kReport,
       0x0301'0002,
       "zorvane: error: writing a line to the report file: AREA1.TXT (@ROOT@/AREA1.TXT): "
       "File too large (area AREA1)\n",
       "AREA1.TXT"},
      // The successor's buffered records are written out as it is closed
      // and handed over, at the end of AREA1's scan.
      {"Successor",
       {"-s"},
       Big::kSuccessor,
       0x0202'0014,
       "zorvane: error: closing a .$$$ successor file: C:\\FILES\\AREA1\\AREA1.$$$ "
       "(@ROOT@/FILES/AREA1/AREA1.$$$): File too large (area AREA1)\n",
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
  EXPECT_EQ(moved_on(board), "");
  if (*c.unpublished != '\0') {
    EXPECT_FALSE(testkit::file_exists(board.root() + "/" + c.unpublished));
  }
  // The fatal end removes the successor and every report temporary, and
  // the next run, under no limit, completes.
  EXPECT_EQ(board_damage(board), "");
  if (c.big == Big::kSuccessor) {
    testkit::Result again = testkit::run_binary({"-s"}, board.root(), board.env());
    EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
    EXPECT_EQ(testkit::read_file(board.dls_path(0)), board.new_dls(0));
  }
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
// never with an abort or a crash, and never with a history file lost. A
// run that ends with error 203 puts nothing in place and leaves no temporary.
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
      EXPECT_EQ(moved_on(board), "") << at;
    } else if (r.exit_code == 203) {
      // A system call that met ENOMEM: a fatal error, which removes the run's temporaries too.
      EXPECT_TRUE(ends_with_error(r.out, 203)) << at;
      EXPECT_TRUE(r.err.ends_with(": Cannot allocate memory (area AREA1)\n")) << at;
      EXPECT_EQ(moved_on(board), "") << at;
    } else if (r.exit_code == 0) {
      completed = true;
    } else {
      ADD_FAILURE() << at;
    }
    EXPECT_EQ(torn_history(board), "") << at;
    EXPECT_EQ(leftovers(board), "") << at;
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
  kReportFifo,     // AREA2.TXT (-e=) is a FIFO nobody reads and standard error a full
                   // pipe: the run is held warning that AREA2 gets no report file, AREA1
                   // and AREA2 scanned and AREA1's report file written
  kLockHeld,       // the test holds the board's lock: the run waits for it, no area begun
  kSuccessorOpen,  // standard error is a full pipe when the run warns about AREA2's
                   // cut history, between closing AREA2.$$$ and handing it over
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
    {"BreakAtReportFile", SIGINT, Hold::kReportFifo, 255},
    {"TermWaitingForTheLock", SIGTERM, Hold::kLockHeld, 143},
    {"HupWaitingForTheLock", SIGHUP, Hold::kLockHeld, 129},
    {"BreakWaitingForTheLock", SIGINT, Hold::kLockHeld, 255},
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

// Whether the process sleeps between two tries of a lock: the only sleep a
// run has (nanosleep or clock_nanosleep).
bool sleeping(int pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string wchan = testkit::read_file(proc + "/wchan");
  if (has(wchan, "nanosleep")) return true;
  const std::string call = testkit::read_file(proc + "/syscall");
  return (wchan.empty() || wchan == "0") && (call.starts_with("35 ") || call.starts_with("230 "));
}

// The report temporaries in `folder` whose names start with `report`.
int temporaries_of(const std::string& folder, const std::string& report) {
  int n = 0;
  for (const std::string& f : testkit::list_dir(folder)) n += f.starts_with(report + ".~zorvane.") ? 1 : 0;
  return n;
}

// "pid N (COMMAND)", as a run names this process when it holds a lock.
std::string this_process() {
  std::string command = testkit::read_file("/proc/" + std::to_string(::getpid()) + "/comm");
  if (command.ends_with("\n")) command.pop_back();
  return "pid " + std::to_string(::getpid()) + " (" + command + ")";
}

// The board's lock as another history run holds it: on the folder that
// holds CONFIG.BBS, the board's root here.
int lock_board(const HistoryBoard& board) {
  const int fd = ::open(board.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalMidRun : public testing::TestWithParam<SignalCase> {};

// Until its end the run has put nothing in place: a signal in its middle
// leaves every history and report file as it was (yesterday's bulletins,
// and none where there was none), and the handler removes every temporary
// the run has made so far (successors and report files).
TEST_P(SignalMidRun, EndsWithItsExitCodeRemovingTheSuccessorAndLeavingTheHistoryWhole) {
  const SignalCase& c = GetParam();
  HistoryBoard board(three_areas(), "SIGNAL BOARD");
  // AREA2's history ends inside a record: the run warns of it between the
  // successor's close and its handing over (every entry is found before the cut).
  const std::string cut_history = board.old_dls(1) + "CUT!";
  if (c.hold == Hold::kSuccessorOpen) {
    testkit::write_file(board.dls_path(1), cut_history);
    testkit::set_mtime(board.dls_path(1), 1993, 11, 7);
  }
  const std::string area2_history = testkit::read_file(board.dls_path(1));
  const std::string fifo = board.root() + "/hold.fifo";
  // Yesterday's bulletins (-e=TXT), but AREA2's when it is the FIFO, and no global one.
  const std::string yesterday = "Yesterday's bulletin.\r\n";
  std::vector<std::string> bulletins = {"AREA1.TXT", "AREA3.TXT"};
  if (c.hold != Hold::kReportFifo) bulletins.push_back("AREA2.TXT");
  for (const std::string& b : bulletins) testkit::write_file(board.root() + "/" + b, yesterday);

  testkit::Launch how;
  int lock_fd = -1, pipe_fd = -1;
  bool reached = false;
  std::string made;  // the temporaries there were when the signal was sent
  const std::vector<std::string> args = {"-s", "-d", "-e=TXT"};
  if (c.hold == Hold::kLockHeld) {
    lock_fd = lock_board(board);
    ASSERT_GE(lock_fd, 0);
    how.args = args;
    how.cwd = board.root();
    how.env = board.env();
    how.env.push_back({"ZORVANE_LOCK_WAIT", "600"});
    how.alarm_seconds = 60;
    how.stdout_file = board.root() + "/stdout.txt";
    how.while_running = [&](int pid) {
      reached = wait_until([&] { return sleeping(pid); });
      ::kill(pid, c.signal);
    };
  } else {
    // The pipe is filled before the run starts, so its first warning blocks.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    pipe_fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe_fd, 0);
    char junk[4096] = {};
    for (int i = 0; i < 1024 && ::write(pipe_fd, junk, sizeof junk) > 0; ++i) {
    }
    if (c.hold == Hold::kReportFifo) {
      ASSERT_EQ(::mkfifo((board.root() + "/AREA2.TXT").c_str(), 0600), 0);
    }
    how = through_shell("exec 2>'" + fifo + "'", args, board.root(), board.env());
    how.stdout_file = board.root() + "/stdout.txt";
    how.while_running = [&](int pid) {
      reached = wait_until([&] {
        return testkit::file_exists(board.successor_path(1)) && blocked_in_pipe_write(pid);
      });
      // Held either way with AREA1's and AREA2's successors and AREA1's
      // report file made, none of them in place.
      for (size_t a = 0; a < board.size(); ++a) {
        if (testkit::file_exists(board.successor_path(a))) made += " " + board.area(a).name + ".$$$";
      }
      made += ", AREA1.TXT temporaries: " + std::to_string(temporaries_of(board.root(), "AREA1.TXT"));
      ::kill(pid, c.signal);
    };
  }
  testkit::Result r = testkit::launch(how);
  if (lock_fd >= 0) ::close(lock_fd);
  if (pipe_fd >= 0) ::close(pipe_fd);
  ASSERT_EQ(r.not_started, "");
  ASSERT_TRUE(reached) << "the run did not reach the point where it is held";
  EXPECT_EQ(r.exit_code, c.exit_code);
  if (c.hold != Hold::kLockHeld) {
    EXPECT_EQ(made, " AREA1.$$$ AREA2.$$$, AREA1.TXT temporaries: 1");
  }
  const std::string out = testkit::read_file(how.stdout_file);
  EXPECT_FALSE(has(out, "Runtime error")) << out;
  // AREA1's report reached the screen unless the run waits for the lock,
  // which it takes before the first area.
  EXPECT_EQ(has(out, "(AREA1) from 11-07-93 to "), c.hold != Hold::kLockHeld) << out;
  EXPECT_EQ(testkit::read_file(board.dls_path(0)), board.old_dls(0));
  EXPECT_EQ(testkit::read_file(board.dls_path(1)), area2_history);
  EXPECT_EQ(testkit::read_file(board.dls_path(2)), board.old_dls(2));
  for (size_t a = 0; a < board.size(); ++a) {
    EXPECT_FALSE(testkit::file_exists(board.successor_path(a))) << board.area(a).name << ".$$$ left";
    EXPECT_EQ(testkit::list_dir(board.folder(a)).size(), 2u) << board.area(a).name;
  }
  EXPECT_EQ(leftovers(board), "");
  for (const std::string& b : bulletins) EXPECT_EQ(testkit::read_file(board.root() + "/" + b), yesterday) << b;
  EXPECT_FALSE(testkit::file_exists(board.root() + "/Global.TXT"));
  struct stat st;
  const bool fifo_kept = ::lstat((board.root() + "/AREA2.TXT").c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  EXPECT_EQ(fifo_kept, c.hold == Hold::kReportFifo);
  if (c.hold == Hold::kLockHeld) {
    // The board's folder as the note names it is checked by the lock's own
    // test (history_concurrency_e2e_test.cc); here, the holder and the wait.
    EXPECT_TRUE(r.err.starts_with("zorvane: warning: the board (") &&
                r.err.ends_with(") is locked by " + this_process() +
                                "; waiting up to 600 s (ZORVANE_LOCK_WAIT)\n") &&
                r.err.find('\n') == r.err.size() - 1)
        << r.err;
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
  // Yesterday's bulletins, where the run's report files go; AREA2's and AREA3's have none.
  const std::string yesterday = "Yesterday's bulletin.\r\n";
  for (const char* report : {"REPORT.TXT", "AREA1.BBS", "Global.BBS"}) {
    testkit::write_file(board.root() + "/" + report, yesterday);
  }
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
  // No report file is put in place: yesterday's stay, and none comes where there was none.
  for (const char* report : {"REPORT.TXT", "AREA1.BBS", "Global.BBS"}) {
    EXPECT_EQ(testkit::read_file(board.root() + "/" + report), yesterday) << report;
  }
  for (const char* report : {"AREA2.BBS", "AREA3.BBS"}) {
    EXPECT_FALSE(testkit::file_exists(board.root() + "/" + report)) << report;
  }
  // Nothing is put in place by a run that ends early: every history file
  // is as it was, and no successor or report temporary is left.
  EXPECT_EQ(moved_on(board), "");
  EXPECT_EQ(board_damage(board), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlyClosedOutput, testing::ValuesIn(kEarlyCloseCases),
                         [](const testing::TestParamInfo<EarlyCloseCase>& p) {
                           return std::string(p.param.name);
                         });

// --- A signal while the run puts its files in place

struct CommitSignalCase {
  const char* name;
  int signal;
};

const CommitSignalCase kCommitSignalCases[] = {{"Term", SIGTERM}, {"Hup", SIGHUP}, {"Break", SIGINT}};

void PrintTo(const CommitSignalCase& c, std::ostream* os) { *os << c.name; }

// The rows of every report AREA1's (pipe_board_areas) and the others' since
// their old histories: AREA1's 80 files 99 to 178 times, most first.
std::vector<testkit::Report> pipe_board_rows(const std::string& text) {
  std::vector<testkit::Report> reports = testkit::parse_reports(text);
  for (testkit::Report& r : reports) {
    r.desc.clear();
    r.lines.clear();
  }
  return reports;
}

std::vector<std::pair<std::string, int>> area1_since_old() {
  std::vector<std::pair<std::string, int>> rows;
  for (int i = 79; i >= 0; --i) rows.push_back({"F" + std::to_string(1000 + i) + ".ZIP", 99 + i});
  return rows;
}

class SignalInCommit : public testing::TestWithParam<CommitSignalCase> {};

// REPORT.TXT (-f=) is a FIFO whose reader is the test, its pipe one page.
// Its bytes are held in memory and written at the run's end, before any
// history file is put in place, and more of them than the pipe holds: from
// the first byte the reader sees until it has taken the last, the run is
// inside its commit. A signal sent then is acted on once every file is in
// place (the ANSI report files, --ansi=, replacing yesterday's, and every
// history file): exit 128 + its number (SIGINT's too), with a diagnostic
// that says so.
TEST_P(SignalInCommit, EndsWith128PlusItsNumberOnceEveryFileIsInPlace) {
  const CommitSignalCase& c = GetParam();
  HistoryBoard board(pipe_board_areas(), "COMMIT BOARD");
  const std::string fifo = board.root() + "/REPORT.TXT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  const int pipe_size = ::fcntl(reader, F_GETPIPE_SZ);
  testkit::TempDir out_dir;  // standard output, out of the board's root
  const std::string yesterday = "Yesterday's bulletin.\r\n";
  const std::vector<std::string> ansi_files = {"AREA1.ANS", "AREA2.ANS", "AREA3.ANS", "Global.ANS"};
  for (const std::string& f : ansi_files) testkit::write_file(board.root() + "/" + f, yesterday);

  testkit::Launch how;
  how.args = {"-80", "-s", "-d", "-f=REPORT.TXT", "--ansi=ANS"};
  how.cwd = board.root();
  how.env = board.env();
  how.env.push_back({"ZORVANE_LOCK_WAIT", "600"});  // the write's wait for the reader
  how.stdout_file = out_dir.at("stdout.txt");
  how.alarm_seconds = 60;
  bool full = false;
  std::string moved_when_signalled = "(no signal)";
  std::string report;
  how.while_running = [&](int pid) {
    full = wait_until([&] {
      int queued = 0;
      return ::ioctl(reader, FIONREAD, &queued) == 0 && queued >= pipe_size;
    });
    moved_when_signalled = moved_on(board);
    ::kill(pid, c.signal);
    ::fcntl(reader, F_SETFL, 0);
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(reader, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      report.append(buf, static_cast<size_t>(n));
    }
  };
  testkit::Result r = testkit::launch(how);
  ::close(reader);
  ASSERT_EQ(r.not_started, "");
  ASSERT_TRUE(full) << "the run never filled the FIFO's pipe";
  EXPECT_EQ(moved_when_signalled, "") << "a history file was put in place before the report file";
  EXPECT_EQ(r.exit_code, 128 + c.signal);
  EXPECT_EQ(r.err,
            "zorvane: error: the run was told to stop while its files were put in place; every file was put in "
            "place first\n");
  const std::string out = testkit::read_file(how.stdout_file);
  EXPECT_FALSE(has(out, "Runtime error")) << out;
  for (size_t a = 0; a < board.size(); ++a) {
    EXPECT_EQ(testkit::read_file(board.dls_path(a)), board.new_dls(a)) << board.area(a).name;
  }
  EXPECT_EQ(leftovers(board), "");
  for (const std::string& f : ansi_files) {
    const std::string got = testkit::read_file(board.root() + "/" + f);
    EXPECT_TRUE(has(got, "COMMIT BOARD") && has(got, f.substr(0, f.find('.')))) << f << ": " << got;
  }
  // The reader got the whole report: the banner, each area's and the global one.
  EXPECT_TRUE(report.starts_with("\r\nzorvane - Zorvane, Ver. 1.00\r\n\r\n")) << report.substr(0, 100);
  const std::vector<testkit::Report> got = pipe_board_rows(report);
  ASSERT_EQ(got.size(), 4u) << report;
  EXPECT_EQ(got[0].name, "AREA1");
  EXPECT_EQ(got[0].rows, area1_since_old());
  EXPECT_EQ(got[1].name, "AREA2");
  EXPECT_EQ(got[1].rows, (std::vector<std::pair<std::string, int>>{{"E2.ARC", 60}, {"F2.ARC", 2}}));
  EXPECT_EQ(got[2].name, "AREA3");
  EXPECT_EQ(got[2].rows, (std::vector<std::pair<std::string, int>>{{"G3.ZIP", 21}}));
  EXPECT_EQ(got[3].name, "Global");
  bool well_formed = false;
  testkit::crlf_split(report, &well_formed);
  EXPECT_TRUE(well_formed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalInCommit, testing::ValuesIn(kCommitSignalCases),
                         [](const testing::TestParamInfo<CommitSignalCase>& p) {
                           return std::string(p.param.name);
                         });

// --- A FIFO in a report file's place

// The run opens it without waiting. With no reader it is a file that
// cannot be created; with one, its bytes are held until the run's end and
// written then, with the other files put in place.
struct FifoCase {
  const char* name;
  std::vector<std::string> args;
  const char* fifo;  // the report file's name, in the board's root
  bool reader;       // a background cat reads it
  int exit_code;
  const char* last;  // the last line of standard output, when it says something
  std::string err;   // standard error, the board's root as @ROOT@
  bool committed;    // the run put its files in place (else every one is as it was)
};

const std::string kNoReader =
    "a FIFO that no process reads, so that nothing would take the report (start its reader first)";

const std::vector<FifoCase>& fifo_cases() {
  static const std::vector<FifoCase> all = {
      // -e=: that report file is skipped, the others and the histories put in place.
      {"PerAreaNoReader", {"-s", "-e=TXT"}, "AREA2.TXT", false, 0, "",
       "zorvane: warning: area AREA2: no report file written: AREA2.TXT (@ROOT@/AREA2.TXT): " + kNoReader +
           "; the area's history is brought up to date all the same\n",
       true},
      // -f=: the report file cannot be opened, the run ends early as for any such file.
      {"OneFileNoReader", {"-s", "-d", "-f=REPORT.TXT"}, "REPORT.TXT", false, 1,
       "Error - Can't open output file --> REPORT.TXT\r\n",
       "zorvane: error: cannot create the report file REPORT.TXT (@ROOT@/REPORT.TXT): " + kNoReader + "\n", false},
      {"PerAreaWithReader", {"-s", "-e=TXT"}, "AREA2.TXT", true, 0, "", "", true},
      {"OneFileWithReader", {"-s", "-d", "-f=REPORT.TXT"}, "REPORT.TXT", true, 0, "", "", true},
  };
  return all;
}

void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.name; }

class FifoReport : public testing::TestWithParam<FifoCase> {};

TEST_P(FifoReport, NeverHangsAndTheReaderGetsTheReport) {
  const FifoCase& c = GetParam();
  HistoryBoard board(three_areas(), "FIFO BOARD");
  const std::string fifo = board.root() + "/" + c.fifo;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testkit::TempDir read_dir;  // what the reader got, out of the board's root
  testkit::Launch run;
  run.args = c.args;
  run.cwd = board.root();
  run.env = board.env();
  run.alarm_seconds = 60;  // a run that hangs ends, and its exit code shows it
  testkit::Result r;
  std::string received;
  if (c.reader) {
    // cat waits in its open until a writer comes; the test opens the FIFO
    // for writing once cat is there (ENXIO until then), so that cat reads
    // on until the run and the test have both closed it.
    testkit::Launch cat;
    cat.program = "/bin/sh";
    cat.argv0 = "sh";
    cat.args = {"-c", "exec cat \"$0\"", fifo};
    cat.cwd = read_dir.path();
    cat.stdout_file = read_dir.at("received");
    cat.alarm_seconds = 60;
    bool reading = false;
    cat.while_running = [&](int) {
      int writer = -1;
      reading = wait_until([&] {
        writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return writer >= 0;
      });
      if (reading) r = testkit::launch(run);
      if (writer >= 0) ::close(writer);
    };
    testkit::Result cat_result = testkit::launch(cat);
    ASSERT_EQ(cat_result.not_started, "");
    ASSERT_TRUE(reading) << "cat never opened the FIFO";
    EXPECT_EQ(cat_result.exit_code, 0) << cat_result.err;
    received = testkit::read_file(read_dir.at("received"));
  } else {
    r = testkit::launch(run);
  }
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  if (*c.last != '\0') {
    EXPECT_TRUE(r.out.ends_with(c.last)) << r.out;
  }
  EXPECT_EQ(replace_all(r.err, board.root(), "@ROOT@"), c.err);
  for (size_t a = 0; a < board.size(); ++a) {
    EXPECT_EQ(testkit::read_file(board.dls_path(a)), c.committed ? board.new_dls(a) : board.old_dls(a))
        << board.area(a).name;
  }
  EXPECT_EQ(leftovers(board), "");
  struct stat st;
  EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
  const bool per_area = c.args.back() == "-e=TXT";
  if (per_area) {
    // The other report files are put in place as ever.
    for (const char* report : {"AREA1.TXT", "AREA3.TXT", "Global.TXT"}) {
      EXPECT_TRUE(::lstat((board.root() + "/" + report).c_str(), &st) == 0 && S_ISREG(st.st_mode)) << report;
    }
  }
  if (!c.reader) return;
  // What a report file of that name holds: AREA2's report alone, or all of them.
  std::vector<testkit::Report> got = testkit::parse_reports(received);
  std::vector<std::string> names;
  for (const testkit::Report& rep : got) names.push_back(rep.name);
  const std::vector<std::string> want =
      per_area ? std::vector<std::string>{"AREA2"} : std::vector<std::string>{"AREA1", "AREA2", "AREA3", "Global"};
  EXPECT_EQ(names, want) << received;
  const auto area2 = std::find_if(got.begin(), got.end(), [](const testkit::Report& rep) { return rep.name == "AREA2"; });
  ASSERT_NE(area2, got.end()) << received;
  EXPECT_EQ(area2->rows, (std::vector<std::pair<std::string, int>>{{"E2.ARC", 60}, {"F2.ARC", 2}}));
  bool well_formed = false;
  testkit::crlf_split(received, &well_formed);
  EXPECT_TRUE(well_formed) << received;
}

INSTANTIATE_TEST_SUITE_P(Cases, FifoReport, testing::ValuesIn(fifo_cases()),
                         [](const testing::TestParamInfo<FifoCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace zorvane
