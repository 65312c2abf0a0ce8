// History runs of the real binary that meet each other on one board: two
// to four runs at once, with and without one of them killed mid-run, and a
// process that keeps planting NAME.$$$ as a symbolic link while runs go on.
// Each history file must stay whole, each run must count every download
// once, and every run must end in one of the documented ways.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
// only: their rows, most downloads first (no two counts are equal).
Rows global_of(const std::vector<bool>& counted) {
  Rows all;
  for (size_t a = 0; a < counted.size(); ++a) {
    if (counted[a]) all.insert(all.end(), since_old()[a].begin(), since_old()[a].end());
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

// The note of a run that meets another's lock.
std::string lock_wait_line(const std::string& area) {
  return "zorvane: warning: area " + area + ": another history run holds C:\\FILES\\" + area + "\\" +
         area + ".DIR; waiting up to " + kLockWait + " s (ZORVANE_LOCK_WAIT)";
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
// counts since the old history (true) or none (false). Anything else is
// added to *problems.
std::vector<bool> check_completed_run(const HistoryBoard& board, const testkit::Result& r,
                                      std::vector<std::string>* problems) {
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
    if (reports[a].rows == since_old()[a]) {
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
  if (reports.back().rows != global_of(counted))
    problems->push_back("the global report does not add up its areas");
  for (const std::string& line : lines_of(r.err)) {
    bool known = false;
    for (size_t a = 0; a < board.size(); ++a)
      known = known || line == lock_wait_line(board.area(a).name);
    if (!known) problems->push_back("unexpected standard error line: " + line);
  }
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
        if (i == victim) {
          how.while_running = [kill_after](int pid) {
            std::this_thread::sleep_for(kill_after);
            ::kill(pid, SIGKILL);
          };
        }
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
      if (has(r.err, "another history run holds")) ++waits;
      std::vector<std::string> problems;
      std::vector<bool> counted = check_completed_run(board, r, &problems);
      for (const std::string& p : problems) failures.push_back(who + p);
      for (size_t a = 0; a < board.size(); ++a) reporters[a] += counted[a] ? 1 : 0;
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
  int runs = 0, completed = 0, refused = 0, link_refused = 0, link_removed = 0, taken_away = 0;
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
    bool dls_is_link = false;
    for (size_t a = 0; a < board.size(); ++a) {
      struct stat st;
      // A missing one is judged by the run's end below; anything but a plain file fails here.
      if (::lstat(board.dls_path(a).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) dls_is_link = true;
    }
    if (dls_is_link) {
      failures.push_back(who + "a history file is no longer a plain file (exit " + std::to_string(r.exit_code) + ")");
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
      // ends there, before it touches AREA2's history or reaches AREA3.
      ++refused;
      want = {board.new_dls(0), board.old_dls(1), board.old_dls(2)};
    } else if (r.exit_code == 5 && r.out.ends_with(testkit::fatal_text(5, 0x0202'0018)) &&
               has(r.err, "is no longer the file this run wrote")) {
      // A link took the successor's place after it was written: the rename
      // refuses it, and the history file stays as it was.
      ++link_refused;
      want = {board.new_dls(0), board.old_dls(1), board.old_dls(2)};
    } else if (r.exit_code == 5 && r.out.ends_with(testkit::fatal_text(5, 0x0202'0018)) &&
               has(r.err, "another process put a link in the file's place as it was renamed; removed")) {
      // The link took the successor's place between the check and the
      // rename: what the rename put in place is removed again, so AREA2 is
      // left with no history file (the planter took the run's away), never a link.
      ++link_removed;
      want = {board.new_dls(0), "", board.old_dls(2)};
    } else if (r.exit_code == 2 && r.out.ends_with(testkit::fatal_text(2, 0x0202'0018)) &&
               r.err.starts_with(
                   "zorvane: error: renaming a .$$$ file to .DLS: C:\\FILES\\AREA2\\AREA2.$$$ ")) {
      // No call removes a link only: the planter's removal of its own link
      // met the run's successor in its place, and took that away. The run
      // then has nothing to put in place, and leaves the history alone.
      ++taken_away;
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
      "[ link race ] %d runs: %d completed, %d refused the planted entry at the create, %d at the "
      "rename, %d removed it after the rename, %d lost their successor to the planter; %ld links "
      "planted\n",
      runs, completed, refused, link_refused, link_removed, taken_away, planted.load());
  EXPECT_GT(planted.load(), 0);
}

}  // namespace
}  // namespace zorvane
