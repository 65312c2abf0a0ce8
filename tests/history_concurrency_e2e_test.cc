// History runs of the real binary that meet each other on one board: two
// to four runs at once, with and without one of them killed mid-run, runs
// that wait for the board's lock while the test holds it (and a .DIR is
// replaced meanwhile, or the wait runs out), and a process that keeps
// planting NAME.$$$ as a symbolic link while runs go on. A history run holds
// one lock on the whole board, so the runs take it in turn. Each history
// file must stay whole, each download must be counted once, and every run
// must end in one of the documented ways.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/fatal_text.h"
#include "tests/support/history_board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::HistoryArea;
using testkit::HistoryBoard;
using Clock = std::chrono::steady_clock;
using Rows = std::vector<std::pair<std::string, int>>;

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// Three areas whose counts since the old history all differ from their
// all-time counters, with an inactive entry (left out of the successor),
// a file whose counter has not moved (no row) and a stale history record.
std::vector<HistoryArea> three_areas() {
  return {
      {.name = "AREA1",
       .files = {{.name = "A1.ZIP", .desc = "Alpha", .times = 50},
                 {.name = "B1.ZIP", .desc = "Unmoved", .times = 9},
                 {.name = "C1.ZIP", .desc = "Deleted", .times = 99, .active = false},
                 {.name = "D1.ZIP", .desc = "Delta", .times = 12}},
       .old = {{"A1.ZIP", 20}, {"B1.ZIP", 9}, {"STALE.ZIP", 70}, {"D1.ZIP", 5}}},
      {.name = "AREA2",
       .files = {{.name = "E2.ARC", .desc = "Echo", .times = 100},
                 {.name = "F2.ARC", .desc = "Foxtrot", .times = 3}},
       .old = {{"E2.ARC", 40}, {"F2.ARC", 1}}},
      {.name = "AREA3", .files = {{.name = "G3.ZIP", .desc = "Golf", .times = 25}}, .old = {{"G3.ZIP", 4}}},
  };
}

// Each area's downloads since the old history, as its report lists them.
const std::vector<Rows>& since_old() {
  static const std::vector<Rows> rows = {
      {{"A1.ZIP", 30}, {"D1.ZIP", 7}},
      {{"E2.ARC", 60}, {"F2.ARC", 2}},
      {{"G3.ZIP", 21}},
  };
  return rows;
}

// The global report of a run that met the old history in the given areas
// only: their rows (`since`), most downloads first (no two counts are equal).
Rows global_of(const std::vector<bool>& counted, const std::vector<Rows>& since) {
  Rows all;
  for (size_t a = 0; a < counted.size(); ++a) {
    if (counted[a]) all.insert(all.end(), since[a].begin(), since[a].end());
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& x, const auto& y) { return x.second > y.second; });
  return all;
}

// Long enough that no run here can run out of it: a run that ends with the
// lock's error did not wait for the lock at all.
constexpr const char* kLockWait = "600";

std::vector<std::pair<std::string, std::string>> run_env(const HistoryBoard& board) {
  auto env = board.env();
  env.push_back({"ZORVANE_LOCK_WAIT", kLockWait});
  return env;
}

// How a run names a process that holds the board's lock: "pid N (COMMAND)",
// COMMAND as the kernel keeps it (the program file's name, cut to 15 bytes).
std::string holder_name(int pid, std::string command) {
  return "pid " + std::to_string(pid) + " (" + command.substr(0, 15) + ")";
}
std::string run_holder(int pid) {
  const char* other = std::getenv("ZORVANE_TEST_BINARY");
  return holder_name(pid, std::filesystem::path(other != nullptr ? other : ZORVANE_BINARY).filename().string());
}
std::string this_process() {
  std::string command = testkit::read_file("/proc/" + std::to_string(::getpid()) + "/comm");
  if (command.ends_with("\n")) command.pop_back();
  return holder_name(::getpid(), command);
}

// The note of a run that meets another's lock, waiting `wait` seconds:
// the board's folder (as LockWait.TheHolderIsNamedAndTheWaitLastsTheSecondsAsked
// checks it), then the holder, one of `holders`, or "another process" when
// the holder let go before it could be named.
bool is_lock_note(const std::string& line, const std::vector<std::string>& holders,
                  const std::string& wait = kLockWait) {
  const std::string head = "zorvane: warning: the board (";
  const std::string tail = "; waiting up to " + wait + " s (ZORVANE_LOCK_WAIT)";
  const std::string by = ") is locked by ";
  const size_t at = line.rfind(by);
  if (!line.starts_with(head) || !line.ends_with(tail) || at == std::string::npos || at < head.size()) return false;
  const std::string holder = line.substr(at + by.size(), line.size() - tail.size() - at - by.size());
  return holder == "another process" || std::find(holders.begin(), holders.end(), holder) != holders.end();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// What one run that exited 0 reported: for each area, whether it listed the
// counts since the old history (true; `since`, by default since_old()) or
// none (false). Its standard error may hold a note of a lock held by one of
// `holders`. Anything else is added to *problems.
std::vector<bool> check_completed_run(const HistoryBoard& board, const testkit::Result& r,
                                      std::vector<std::string>* problems,
                                      const std::vector<std::string>& holders = {},
                                      const std::vector<Rows>& since = since_old()) {
  std::vector<bool> counted(board.size(), false);
  std::vector<testkit::Report> reports = testkit::parse_reports(r.out);
  if (reports.size() != board.size() + 1) {
    problems->push_back("expected one report per area and the global one, got " +
                        std::to_string(reports.size()));
    return counted;
  }
  for (size_t a = 0; a < board.size(); ++a) {
    const std::string& name = board.area(a).name;
    if (reports[a].name != name)
      problems->push_back("report " + std::to_string(a) + " is " + reports[a].name);
    if (reports[a].rows == since[a]) {
      counted[a] = true;
    } else if (!reports[a].rows.empty()) {
      std::string got;
      for (const auto& [n, d] : reports[a].rows) got += " " + n + ":" + std::to_string(d);
      problems->push_back("area " + name +
                          " lists neither the counts since the old history nor none:" + got);
    }
    // Counts since the old history go with the old history's date.
    if (counted[a] != has(r.out, "(" + name + ") from 11-07-93 to ")) {
      problems->push_back("area " + name + ": the title's first date does not go with its counts");
    }
  }
  if (reports.back().name != "Global")
    problems->push_back("the last report is " + reports.back().name);
  if (reports.back().rows != global_of(counted, since))
    problems->push_back("the global report does not add up its areas");
  // One note at most: a run says so when it first meets the lock, not at
  // each try.
  const std::vector<std::string> lines = lines_of(r.err);
  for (const std::string& line : lines) {
    if (!is_lock_note(line, holders)) problems->push_back("unexpected standard error line: " + line);
  }
  if (lines.size() > 1) problems->push_back("more than one line on standard error");
  return counted;
}

// 200 rounds; ZORVANE_TEST_CONCURRENCY_ROUNDS sets fewer for a build whose
// every start costs far more (the Windows build under Wine).
int rounds_wanted() {
  const char* v = std::getenv("ZORVANE_TEST_CONCURRENCY_ROUNDS");
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 && n < 200 ? n : 200;
}

struct Mix {
  int runs;
  bool kill_one;
};
void PrintTo(const Mix& m, std::ostream* os) {
  *os << m.runs << (m.kill_one ? " runs, one killed" : " runs");
}

class ConcurrentHistoryRuns : public testing::TestWithParam<Mix> {};

TEST_P(ConcurrentHistoryRuns, HistoryStaysWholeAndEveryDownloadIsCountedOnce) {
  const Mix mix = GetParam();
  HistoryBoard board(three_areas(), "RACE BOARD");
  const auto env = run_env(board);
  const unsigned seed = 20261222u + static_cast<unsigned>(mix.runs * 2 + (mix.kill_one ? 1 : 0));
  std::mt19937 rng(seed);
  const int kRounds = rounds_wanted();
  const auto deadline = Clock::now() + std::chrono::seconds(90);
  std::vector<std::string> failures;
  int rounds = 0, kills = 0, stale = 0, waits = 0;
  std::atomic<int> torn_reads{0};

  for (; rounds < kRounds && Clock::now() < deadline && failures.size() < 20; ++rounds) {
    board.reset();
    const int victim = mix.kill_one ? static_cast<int>(rng() % static_cast<unsigned>(mix.runs)) : -1;
    const auto kill_after = std::chrono::microseconds(200 + rng() % 3000);
    std::vector<testkit::Result> results(static_cast<size_t>(mix.runs));
    std::vector<int> pids(static_cast<size_t>(mix.runs), 0);
    std::latch start(mix.runs);
    std::atomic<bool> done{false};

    // Reads every history file while the runs go on: each read must find
    // one of the two whole files (the rename replaces it in one step).
    std::thread watcher([&] {
      for (int reads = 0; !done.load() && reads < 20000; ++reads) {
        for (size_t a = 0; a < board.size(); ++a) {
          std::string got = testkit::read_file(board.dls_path(a));
          if (got != board.old_dls(a) && got != board.new_dls(a)) ++torn_reads;
        }
      }
    });
    std::vector<std::thread> runners;
    for (int i = 0; i < mix.runs; ++i) {
      runners.emplace_back([&, i] {
        testkit::Launch how;
        how.args = {"-s", "-d"};
        how.cwd = board.root();
        how.env = env;
        how.alarm_seconds = 120;  // a run that hangs ends, and shows as a failure
        how.while_running = [&, i, kill_after](int pid) {
          pids[static_cast<size_t>(i)] = pid;
          if (i != victim) return;
          std::this_thread::sleep_for(kill_after);
          ::kill(pid, SIGKILL);
        };
        start.arrive_and_wait();
        results[static_cast<size_t>(i)] = testkit::launch(how);
      });
    }
    for (std::thread& t : runners) t.join();
    done = true;
    watcher.join();

    const std::string round = "round " + std::to_string(rounds) + " (seed " + std::to_string(seed) +
                              ")";
    bool any_completed = false;
    bool killed = false;
    std::vector<int> reporters(board.size(), 0);
    // A lock this round's runs may meet: another of them, by pid and
    // command, or by pid alone when it ended before its command was read.
    std::vector<std::string> holders;
    for (int pid : pids) {
      holders.push_back(run_holder(pid));
      holders.push_back("pid " + std::to_string(pid));
    }
    for (int i = 0; i < mix.runs; ++i) {
      const testkit::Result& r = results[static_cast<size_t>(i)];
      const std::string who = round + " run " + std::to_string(i) + ": ";
      if (!r.not_started.empty()) {
        failures.push_back(who + r.not_started);
        continue;
      }
      if (i == victim && r.exit_code == 128 + SIGKILL) {
        killed = true;
        ++kills;
        continue;
      }
      if (r.exit_code != 0) {
        failures.push_back(who + "exit " + std::to_string(r.exit_code) + "\n" + r.out + r.err);
        continue;
      }
      any_completed = true;
      if (has(r.err, ") is locked by ")) ++waits;
      std::vector<std::string> problems;
      std::vector<bool> counted = check_completed_run(board, r, &problems, holders);
      for (const std::string& p : problems) failures.push_back(who + p);
      for (size_t a = 0; a < board.size(); ++a) reporters[a] += counted[a] ? 1 : 0;
      // The board is taken whole: a run meets every old history or none
      // (a run killed in its commit may have put some of them in place).
      if (victim < 0 && std::find(counted.begin(), counted.end(), !counted[0]) != counted.end()) {
        failures.push_back(who + "counted some areas since the old history and not others");
      }
    }
    bool left_successor = false;
    for (size_t a = 0; a < board.size(); ++a) {
      const std::string& name = board.area(a).name;
      const std::string got = testkit::read_file(board.dls_path(a));
      // A run that completed has replaced every history file.
      if (any_completed ? got != board.new_dls(a) : got != board.old_dls(a) && got != board.new_dls(a)) {
        failures.push_back(round + ": " + name + ".DLS is not whole or not up to date");
      }
      // The old history is counted by one run only; with a run killed, by
      // none when the killed one had replaced it already.
      if (killed ? reporters[a] > 1 : reporters[a] != 1) {
        failures.push_back(round + ": " + std::to_string(reporters[a]) + " runs counted " + name +
                           "'s downloads since the old history");
      }
      std::vector<std::string> names = testkit::list_dir(board.folder(a));
      std::erase(names, name + ".DIR");
      std::erase(names, name + ".DLS");
      if (killed && names == std::vector<std::string>{name + ".$$$"}) {
        left_successor = true;
      } else if (!names.empty()) {
        failures.push_back(round + ": left in " + name + "'s folder: " + names.front());
      }
    }
    if (torn_reads > 0) {
      failures.push_back(round + ": a history file was read while neither the old nor the new one");
      torn_reads = 0;
    }
    if (left_successor) {
      // The next run clears the stale successor and finds nothing new.
      ++stale;
      testkit::Result again = testkit::run_binary({"-s", "-d"}, board.root(), env);
      std::vector<std::string> problems;
      if (again.exit_code != 0) {
        problems.push_back("exit " + std::to_string(again.exit_code) + "\n" + again.out + again.err);
      } else {
        std::vector<bool> counted = check_completed_run(board, again, &problems);
        if (std::find(counted.begin(), counted.end(), true) != counted.end())
          problems.push_back("counts again");
      }
      if (!again.err.empty()) problems.push_back("standard error: " + again.err);
      for (size_t a = 0; a < board.size(); ++a) {
        const std::string& name = board.area(a).name;
        if (testkit::read_file(board.dls_path(a)) != board.new_dls(a))
          problems.push_back(name + ".DLS not up to date");
        if (testkit::file_exists(board.successor_path(a)))
          problems.push_back(name + ".$$$ still there");
      }
      for (const std::string& p : problems)
        failures.push_back(round + ", the run after the kill: " + p);
    }
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf(
      "[ concurrency ] %d runs%s: %d rounds, %d killed mid-run, %d stale successors cleared, %d "
      "lock waits\n",
      mix.runs, mix.kill_one ? ", one killed" : "", rounds, kills, stale, waits);
  if (rounds < kRounds)
    std::printf("[ concurrency ] the deadline cut the rounds short: %d of %d\n", rounds, kRounds);
}

INSTANTIATE_TEST_SUITE_P(Mixes, ConcurrentHistoryRuns,
                         testing::Values(Mix{2, false}, Mix{3, false}, Mix{4, false}, Mix{2, true},
                                         Mix{3, true}, Mix{4, true}),
                         [](const testing::TestParamInfo<Mix>& p) {
                           return "Runs" + std::to_string(p.param.runs) +
                                  (p.param.kill_one ? "OneKilled" : "");
                         });

// --- The board's lock held by the test

// Holds the board's lock as another history run would: on the folder that
// holds CONFIG.BBS, the board's root here. -1 when it cannot be had.
int lock_board(const HistoryBoard& board) {
  const int fd = ::open(board.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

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

// Whether the process sleeps between two tries of the lock: the only sleep
// a run has (nanosleep or clock_nanosleep).
bool sleeping(int pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string wchan = testkit::read_file(proc + "/wchan");
  if (has(wchan, "nanosleep")) return true;
  const std::string call = testkit::read_file(proc + "/syscall");
  return (wchan.empty() || wchan == "0") && (call.starts_with("35 ") || call.starts_with("230 "));
}

// Two runs wait for the lock the test holds; meanwhile AREA1's .DIR is
// replaced, as a board program does it (a copy renamed over it). Once the
// test lets go, the runs take the board in turn: the first counts every
// download since the old histories, AREA1's from the new .DIR, and puts
// its histories in place; the second finds nothing new. Each history is
// whole, and AREA1's holds the new .DIR's counters.
TEST(HeldBoardLock, RunsInTurnReadTheDirReplacedMeanwhileAndCountEachDownloadOnce) {
  HistoryBoard board(three_areas(), "TURN BOARD");
  const auto env = run_env(board);
  std::vector<testkit::FileSpec> replaced = board.area(0).files;
  replaced[0].times = 75;  // A1.ZIP: 25 more
  replaced.push_back({.name = "E1.ZIP", .desc = "Echo one", .times = 3});
  const std::vector<Rows> since = {{{"A1.ZIP", 55}, {"D1.ZIP", 7}, {"E1.ZIP", 3}}, since_old()[1], since_old()[2]};
  std::vector<testkit::SaveSpec> area1_history;
  for (const testkit::FileSpec& f : replaced) {
    if (f.active) area1_history.push_back({f.name, f.times});
  }

  const int lock_fd = lock_board(board);
  ASSERT_GE(lock_fd, 0);
  std::vector<testkit::Result> results(2);
  std::atomic<int> waiting{0};
  std::vector<std::thread> runners;
  for (size_t i = 0; i < results.size(); ++i) {
    runners.emplace_back([&, i] {
      testkit::Launch how;
      how.args = {"-s", "-d"};
      how.cwd = board.root();
      how.env = env;
      how.alarm_seconds = 60;
      how.while_running = [&](int pid) {
        if (wait_until([&] { return sleeping(pid); })) ++waiting;
      };
      results[i] = testkit::launch(how);
    });
  }
  const bool both_wait = wait_until([&] { return waiting.load() == 2; });
  const std::string fresh = board.dir_path(0) + ".new";
  testkit::write_file(fresh, testkit::dir_bytes(replaced));
  const bool renamed = ::rename(fresh.c_str(), board.dir_path(0).c_str()) == 0;
  ::close(lock_fd);
  for (std::thread& t : runners) t.join();
  ASSERT_TRUE(both_wait) << "the runs did not both wait for the lock";
  ASSERT_TRUE(renamed);

  std::vector<int> counted_all, counted_none;
  for (size_t i = 0; i < results.size(); ++i) {
    const testkit::Result& r = results[i];
    SCOPED_TRACE("run " + std::to_string(i));
    ASSERT_EQ(r.not_started, "");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    // Each met the test's lock first, and said so once.
    EXPECT_TRUE(is_lock_note(r.err.substr(0, r.err.size() - 1), {this_process()}) &&
                r.err.find('\n') == r.err.size() - 1)
        << r.err;
    std::vector<std::string> problems;
    const std::vector<bool> counted = check_completed_run(board, r, &problems, {this_process()}, since);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    if (std::find(counted.begin(), counted.end(), false) == counted.end()) counted_all.push_back(static_cast<int>(i));
    if (std::find(counted.begin(), counted.end(), true) == counted.end()) counted_none.push_back(static_cast<int>(i));
  }
  EXPECT_EQ(counted_all.size(), 1u) << "runs that counted every area";
  EXPECT_EQ(counted_none.size(), 1u) << "runs that counted none";
  EXPECT_EQ(testkit::read_file(board.dls_path(0)), testkit::dls_bytes(area1_history));
  for (size_t a = 1; a < board.size(); ++a) EXPECT_EQ(testkit::read_file(board.dls_path(a)), board.new_dls(a));
  for (size_t a = 0; a < board.size(); ++a) {
    EXPECT_EQ(testkit::list_dir(board.folder(a)).size(), 2u) << board.area(a).name << " holds more than its .DIR and .DLS";
  }
}

struct LockWaitCase {
  const char* name;
  const char* cwd;  // where the run starts, under the board's root ("": the root)
  std::vector<std::string> args;
  unsigned wait;  // ZORVANE_LOCK_WAIT, in seconds
};

void PrintTo(const LockWaitCase& c, std::ostream* os) { *os << c.name; }

// CONFIG.BBS found in the current folder, which a run names by a relative
// path, and through -i=C:. The first case fails today: the note and the
// fatal diagnostic name the board as "the board ()", its folder left out,
// when CONFIG.BBS is found in the current folder.
const LockWaitCase kLockWaitCases[] = {
    {"FoundInTheCurrentFolder", "", {"-s", "-d"}, 1},
    {"FoundOnDriveC", "SL", {"-s", "-d", "-i=C:"}, 2},
    {"NoWait", "SL", {"-s", "-d", "-i=C:"}, 0},
};

class LockWait : public testing::TestWithParam<LockWaitCase> {};

// The test holds the lock for longer than the run waits: the run names
// the holder, waits at least the seconds asked on a monotonic clock (and
// not much longer), and ends with error 5 at the lock's site, having
// touched no area.
TEST_P(LockWait, TheHolderIsNamedAndTheWaitLastsTheSecondsAsked) {
  const LockWaitCase& c = GetParam();
  HistoryBoard board(three_areas(), "LOCKED BOARD");
  const int lock_fd = lock_board(board);
  ASSERT_GE(lock_fd, 0);
  testkit::Launch how;
  how.args = c.args;
  how.cwd = *c.cwd == '\0' ? board.root() : board.root() + "/" + c.cwd;
  how.env = board.env();
  how.env.push_back({"ZORVANE_LOCK_WAIT", std::to_string(c.wait)});
  how.alarm_seconds = 120;
  const auto start = Clock::now();
  const testkit::Result r = testkit::launch(how);
  const auto took = Clock::now() - start;
  ::close(lock_fd);
  ASSERT_EQ(r.not_started, "");
  EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
  EXPECT_TRUE(r.out.ends_with(testkit::fatal_text(5, 0x0202'001A))) << r.out;
  EXPECT_FALSE(has(r.out, "Top 10")) << r.out;
  const std::string wait = std::to_string(c.wait);
  const std::string the_board = "the board (" + board.root() + ")";
  EXPECT_EQ(r.err, "zorvane: warning: " + the_board + " is locked by " + this_process() + "; waiting up to " + wait +
                       " s (ZORVANE_LOCK_WAIT)\n"
                       "zorvane: error: locking the board for history mode (another process holds the lock, or no "
                       "descriptor is left): " +
                       the_board + " is still locked after " + wait + " s, by " + this_process() +
                       "; another history run, or any process that can read the board's folder, may hold it\n");
  EXPECT_GE(took, std::chrono::seconds(c.wait));
  EXPECT_LT(took, std::chrono::seconds(c.wait + 15)) << "a wait far longer than asked";
  for (size_t a = 0; a < board.size(); ++a) {
    EXPECT_EQ(testkit::read_file(board.dls_path(a)), board.old_dls(a)) << board.area(a).name;
    EXPECT_EQ(testkit::list_dir(board.folder(a)).size(), 2u) << board.area(a).name;
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, LockWait, testing::ValuesIn(kLockWaitCases),
                         [](const testing::TestParamInfo<LockWaitCase>& p) { return std::string(p.param.name); });

// A process with write access to an area's folder keeps planting NAME.$$$
// as a link to a file of its choosing, and taking it away, as fast as it
// can, while history runs go on one after another.
TEST(SuccessorLinkRace, APlantedLinkIsNeverWrittenThroughNorPutInPlaceOfTheHistory) {
  HistoryBoard board(three_areas(), "RACE BOARD");
  const auto env = run_env(board);
  const std::string sentinel = board.root() + "/SENTINEL.TXT";
  const std::string sentinel_bytes = "Nothing may write here.\r\n";
  testkit::write_file(sentinel, sentinel_bytes);
  const size_t target = 1;  // AREA2, between an area before it and one after
  const std::string link = board.successor_path(target);
  const std::string successor_error =
      "zorvane: error: creating a .$$$ successor file: C:\\FILES\\AREA2\\AREA2.$$$ (" + link + "): ";
  const std::string check_error =
      "zorvane: error: checking that each file and folder is still the one the run made or read, before any is "
      "put in place: " + board.dls_path(target) + ": its new version " + link + " ";
  const std::string rename_error =
      "zorvane: error: putting the run's files in place (renaming one, or writing one held in memory): " +
      board.dls_path(target) + ": No such file or directory; put in place: 0 of 0 report files, 1 of 3 history "
      "files; not put in place: " + board.dls_path(1) + ", " + board.dls_path(2) + "\n";

  std::atomic<bool> stop{false};
  std::atomic<long> planted{0};
  std::thread planter([&] {
    const auto until = Clock::now() + std::chrono::seconds(120);
    for (long i = 0; !stop.load() && i < 200'000'000 && (i % 1024 != 0 || Clock::now() < until); ++i) {
      if (::symlink(sentinel.c_str(), link.c_str()) == 0) ++planted;
      // Its own link only: a regular file there is the run's successor.
      struct stat st;
      if (::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(link.c_str());
    }
  });

  constexpr int kRuns = 100;
  const auto deadline = Clock::now() + std::chrono::seconds(90);
  std::vector<std::string> failures;
  int runs = 0, completed = 0, refused = 0, checked_out = 0, rename_failed = 0;
  for (; runs < kRuns && Clock::now() < deadline && failures.size() < 20; ++runs) {
    board.reset();
    testkit::Launch how;
    how.args = {"-s", "-d"};
    how.cwd = board.root();
    how.env = env;
    how.alarm_seconds = 60;
    testkit::Result r = testkit::launch(how);
    const std::string who = "run " + std::to_string(runs) + ": ";
    if (!r.not_started.empty()) {
      failures.push_back(who + r.not_started);
      continue;
    }
    if (testkit::read_file(sentinel) != sentinel_bytes) {
      failures.push_back(who + "the link's target was written to (exit " +
                         std::to_string(r.exit_code) + ")");
      testkit::write_file(sentinel, sentinel_bytes);
    }
    // A missing one is judged by the run's end below; anything but a plain
    // file fails here. Today the commit checks each successor and later
    // renames it, with no look at what the rename put in place: a link
    // planted between the two becomes the history file, and the run ends
    // with 0 (here about once in a few hundred runs). This check fails then,
    // until the commit takes such a link away again.
    std::string not_plain;
    for (size_t a = 0; a < board.size(); ++a) {
      struct stat st;
      if (::lstat(board.dls_path(a).c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
      not_plain += " " + board.area(a).name + ".DLS";
      char to[4096];
      const ssize_t n = ::readlink(board.dls_path(a).c_str(), to, sizeof to);
      if (n > 0) not_plain += " (a link to " + std::string(to, static_cast<size_t>(n)) + ")";
    }
    if (!not_plain.empty()) {
      failures.push_back(who + "a history file is no longer a plain file:" + not_plain + " (exit " +
                         std::to_string(r.exit_code) + ")\n" + r.err);
      continue;
    }
    // What each area's history must be after the run.
    std::vector<std::string> want(board.size());
    if (r.exit_code == 0) {
      ++completed;
      std::vector<std::string> problems;
      std::vector<bool> counted = check_completed_run(board, r, &problems);
      if (std::find(counted.begin(), counted.end(), false) != counted.end())
        problems.push_back("counts missing");
      if (!r.err.empty()) problems.push_back("standard error: " + r.err);
      for (const std::string& p : problems) failures.push_back(who + p);
      for (size_t a = 0; a < board.size(); ++a) want[a] = board.new_dls(a);
    } else if (r.exit_code == 5 && r.out.ends_with(testkit::fatal_text(5, 0x0202'0011)) &&
               r.err.starts_with(successor_error) && r.err.find('\n') == r.err.size() - 1) {
      // The entry came back between its removal and the create: the run
      // ends there, and puts nothing in place.
      ++refused;
      want = {board.old_dls(0), board.old_dls(1), board.old_dls(2)};
    } else if (r.exit_code == 5 && r.out.ends_with(testkit::fatal_text(5, 0x0104'0001)) &&
               (r.err == check_error + "was replaced by another file; no file was put in place\n" ||
                r.err == check_error + "is gone (No such file or directory); no file was put in place\n")) {
      // A link took the written successor's place, or the planter's removal
      // of its own link met the run's successor in the link's place and took
      // that away: the commit's check finds it is not the run's file, and
      // puts nothing in place.
      ++checked_out;
      want = {board.old_dls(0), board.old_dls(1), board.old_dls(2)};
    } else if (r.exit_code == 2 && r.out.ends_with(testkit::fatal_text(2, 0x0104'0003)) &&
               r.err == rename_error) {
      // Taken away between the commit's check and its rename: AREA1's
      // history was put in place before, AREA2's and AREA3's are not, and
      // the run says so.
      ++rename_failed;
      want = {board.new_dls(0), board.old_dls(1), board.old_dls(2)};
    } else {
      failures.push_back(who + "exit " + std::to_string(r.exit_code) + "\n" + r.out + r.err);
      continue;
    }
    for (size_t a = 0; a < board.size(); ++a) {
      if (testkit::read_file(board.dls_path(a)) != want[a]) {
        failures.push_back(who + board.area(a).name + ".DLS is not what the run's end leaves");
      }
    }
  }
  stop = true;
  planter.join();
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf(
      "[ link race ] %d runs: %d completed, %d refused the planted entry at the create, %d found their "
      "successor replaced or gone at the commit's check, %d lost it before its rename; %ld links planted\n",
      runs, completed, refused, checked_out, rename_failed, planted.load());
  EXPECT_GT(planted.load(), 0);
}

}  // namespace
}  // namespace zorvane
