// Symbolic links in a folder's place on the way to a board's files, through
// the real binary: a board user who replaces the area folder, the folder of
// a report file or the configuration folder by a link to another folder
// does not lead a root run there, and neither does one who swaps a folder
// for a link while the run is inside it. A link on the way is followed only
// when it belongs to the run's user, to root or to the owner of the folder
// it names; one the sysop made (root's) still is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

using testkit::crlf_lines;
using Rows = std::vector<std::pair<std::string, int>>;

unsigned nobody_uid() {
  const struct passwd* pw = ::getpwnam("nobody");
  return pw != nullptr ? pw->pw_uid : 65534;
}

const std::string kDecoyText = "root's own file, not a bulletin\r\n";

// C:\SL\ holds CONFIG.BBS and FILE1.DEF (areas GAMES and UTILS under
// C:\FILES\, with history files); C:\CFG\ another CONFIG.BBS, C:\SL\OUT\ and
// C:\BULL\ empty folders. DECOY is a folder of the same names with other
// contents, which no refused run may read or write.
struct FolderBoard {
  testkit::TempDir dir;
  FolderBoard() {
    testkit::ConfigSpec c;
    c.sysname = "UNTRUSTED BOARD";
    c.progpath = "C:\\SL\\";
    testkit::write_file(at("SL/CONFIG.BBS"), testkit::config_bytes(c));
    testkit::write_file(at("CFG/CONFIG.BBS"), testkit::config_bytes(c));
    testkit::write_file(at("SL/FILE1.DEF"),
                        crlf_lines({"GAMES;Games;C:\\FILES\\GAMES\\", "UTILS;Utilities;C:\\FILES\\UTILS\\"}));
    testkit::write_file(at("FILES/GAMES/GAMES.DIR"),
                        testkit::dir_bytes({{.name = "DOOM.ZIP", .desc = "Doom", .times = 90}}));
    testkit::write_file(at("FILES/GAMES/GAMES.DLS"), testkit::dls_bytes({{"DOOM.ZIP", 10}}));
    testkit::write_file(at("FILES/UTILS/UTILS.DIR"),
                        testkit::dir_bytes({{.name = "PKZIP.EXE", .desc = "Zip", .times = 70}}));
    testkit::write_file(at("FILES/UTILS/UTILS.DLS"), testkit::dls_bytes({{"PKZIP.EXE", 60}}));
    testkit::make_dirs(at("SL/OUT"));
    testkit::make_dirs(at("BULL"));
    c.sysname = "DECOY BOARD";
    testkit::write_file(at("DECOY/CONFIG.BBS"), testkit::config_bytes(c));
    testkit::write_file(at("DECOY/GAMES.DIR"),
                        testkit::dir_bytes({{.name = "SECRET.ZIP", .desc = "Secret", .times = 77}}));
    testkit::write_file(at("DECOY/GAMES.DLS"), testkit::dls_bytes({{"SECRET.ZIP", 30}}));
    for (const char* report : {"REPORT.TXT", "GAMES.TXT", "UTILS.TXT", "Global.TXT"}) {
      testkit::write_file(at(std::string("DECOY/") + report), kDecoyText);
    }
  }
  std::string at(const std::string& rel) const { return dir.at(rel); }
  testkit::Result run(const std::vector<std::string>& args, bool as_nobody) const {
    testkit::Launch how;
    how.args = args;
    how.cwd = at("SL");
    how.env = {{"ZORVANE_DRIVE_C", dir.path()}};
    how.unprivileged = as_nobody;
    how.minimal_env = as_nobody;
    return testkit::launch(how);
  }
};

// Each name in a folder tree with what it holds (a link: its target).
std::map<std::string, std::string> tree_of(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::vector<std::string> todo = {""};
  while (!todo.empty()) {
    const std::string rel = todo.back();
    todo.pop_back();
    for (const std::string& name : testkit::list_dir(root + rel)) {
      const std::string path = root + rel + "/" + name;
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0) continue;
      std::string& what = tree[rel + "/" + name];
      if (S_ISLNK(st.st_mode)) {
        char buf[4096];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        what = "-> " + std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
      } else if (S_ISDIR(st.st_mode)) {
        what = "(folder)";
        todo.push_back(rel + "/" + name);
      } else {
        // Its size and a hash, so that a failure shows what changed in a line.
        const std::string bytes = testkit::read_file(path);
        what = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>()(bytes));
      }
      what += " uid " + std::to_string(st.st_uid) + " mode " + std::to_string(st.st_mode & 07777);
    }
  }
  return tree;
}

void give_tree(const std::string& root, unsigned uid) {
  std::vector<std::string> todo = {root};
  while (!todo.empty()) {
    const std::string path = todo.back();
    todo.pop_back();
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    if (S_ISDIR(st.st_mode)) {
      for (const std::string& name : testkit::list_dir(path)) todo.push_back(path + "/" + name);
    }
  }
}

// --- Which folder on the way is a link

enum class Role { kAreaFolder, kEntered, kReportFolder, kConfigFolder };

struct RoleSpec {
  const char* name;
  Role role;
  const char* folder;  // the folder replaced by the link, from the board's root
};

const RoleSpec kRoles[] = {
    {"AreaFolder", Role::kAreaFolder, "FILES/GAMES"},
    {"EnteredFolderOfEReports", Role::kEntered, "BULL"},
    {"FolderOfTheFReport", Role::kReportFolder, "SL/OUT"},
    {"ConfigFolder", Role::kConfigFolder, "CFG"},
};

std::vector<std::string> role_args(const FolderBoard& b, Role role) {
  switch (role) {
    case Role::kAreaFolder: return {"-s"};
    case Role::kEntered: return {"--directory=" + b.at("BULL"), "-i=C:\\SL\\", "-e=TXT"};
    case Role::kReportFolder: return {"-f=OUT\\REPORT.TXT"};
    case Role::kConfigFolder: return {"-i=C:\\CFG\\"};
  }
  return {};
}

void PrintTo(const RoleSpec& r, std::ostream* os) { *os << r.name; }

// Role x owner of the link x owner of the folder it names x the run's user.
using Case = std::tuple<RoleSpec, bool, bool, bool>;

class FolderLinks : public testing::TestWithParam<Case> {};

TEST_P(FolderLinks, ALinkOnTheWayIsJudgedByItsOwnersAndARefusedOneLeavesTheDecoyUntouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give links and folders to nobody";
  const auto& [place, link_by_nobody, target_by_nobody, as_nobody] = GetParam();
  const unsigned nobody = nobody_uid();
  FolderBoard board;
  const std::string link = board.at(place.folder);
  const std::string decoy = board.at("DECOY");
  // A run as nobody is the board's owner's: the board is theirs.
  if (as_nobody) give_tree(board.dir.path(), nobody);
  ASSERT_EQ(::chmod(board.dir.path().c_str(), 0755), 0);
  give_tree(decoy, target_by_nobody ? nobody : 0);
  ASSERT_EQ(::chmod(decoy.c_str(), 0777), 0);
  for (const std::string& name : testkit::list_dir(decoy)) ::chmod((decoy + "/" + name).c_str(), 0666);
  ASSERT_EQ(std::system(("rm -rf '" + link + "'").c_str()), 0);
  ASSERT_EQ(::symlink(decoy.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), link_by_nobody ? nobody : 0, link_by_nobody ? nobody : 0), 0);
  const auto decoy_before = tree_of(decoy);

  const testkit::Result r = board.run(role_args(board, place.role), as_nobody);
  ASSERT_EQ(r.not_started, "");
  const std::string at = "exit " + std::to_string(r.exit_code) + "\n" + r.out + r.err;
  const unsigned user = as_nobody ? nobody : 0;
  const unsigned link_owner = link_by_nobody ? nobody : 0;
  const unsigned target_owner = target_by_nobody ? nobody : 0;
  const bool followed = link_owner == user || link_owner == 0 || link_owner == target_owner;
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";

  if (!followed) {
    EXPECT_EQ(tree_of(decoy), decoy_before) << at;
    EXPECT_EQ(r.out.find("SECRET.ZIP"), std::string::npos) << at;
    EXPECT_EQ(r.out.find("DECOY BOARD"), std::string::npos) << at;
    // One diagnostic: the link, both owners and the fix.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << at;
    EXPECT_NE(r.err.find(link + " on the way is a symbolic link owned by nobody to " + decoy +
                         ", owned by root: not followed, as a link is followed only when it belongs to the run's "
                         "user (root), to root or to the owner of what it names (chown -h root " +
                         link + ", or run as the board's owner)"),
              std::string::npos)
        << at;
    switch (place.role) {
      case Role::kAreaFolder:
        // The area is skipped; the others are reported.
        EXPECT_EQ(r.exit_code, 0) << at;
        EXPECT_TRUE(r.err.starts_with("zorvane: warning: area GAMES skipped: cannot open its directory file "
                                      "C:\\FILES\\GAMES\\GAMES.DIR"))
            << at;
        EXPECT_EQ(testkit::report_rows(r.out, "Global"), (Rows{{"PKZIP.EXE", 10}})) << at;
        break;
      case Role::kEntered:
        EXPECT_EQ(r.exit_code, 1) << at;
        EXPECT_TRUE(r.err.starts_with("zorvane: error: cannot enter the folder " + link + " (--directory=): "))
            << at;
        break;
      case Role::kReportFolder:
        EXPECT_EQ(r.exit_code, 1) << at;
        EXPECT_NE(r.out.find("Error - Can't open output file --> OUT\\REPORT.TXT\r\n"), std::string::npos) << at;
        EXPECT_TRUE(r.err.starts_with("zorvane: error: cannot create the report file OUT\\REPORT.TXT (")) << at;
        break;
      case Role::kConfigFolder:
        EXPECT_EQ(r.exit_code, 1) << at;
        EXPECT_NE(r.out.find("Error - Can't find config file  --> C:\\CFG\\CONFIG.BBS"), std::string::npos) << at;
        EXPECT_TRUE(r.err.starts_with("zorvane: error: cannot open the configuration file C:\\CFG\\CONFIG.BBS"))
            << at;
        break;
    }
    return;
  }
  // Followed: the folder it names is the one used.
  EXPECT_EQ(r.exit_code, 0) << at;
  EXPECT_EQ(r.err, "") << at;
  switch (place.role) {
    case Role::kAreaFolder:
      EXPECT_EQ(testkit::report_rows(r.out, "Global"), (Rows{{"SECRET.ZIP", 47}, {"PKZIP.EXE", 10}})) << at;
      EXPECT_NE(testkit::read_file(decoy + "/GAMES.DLS"), decoy_before.at("/GAMES.DLS")) << at;
      break;
    case Role::kEntered:
      EXPECT_NE(testkit::read_file(decoy + "/GAMES.TXT").find("(GAMES) as of"), std::string::npos) << at;
      break;
    case Role::kReportFolder:
      EXPECT_NE(testkit::read_file(decoy + "/REPORT.TXT").find("(Global) as of"), std::string::npos) << at;
      break;
    case Role::kConfigFolder: EXPECT_NE(r.out.find("DECOY BOARD"), std::string::npos) << at; break;
  }
}

INSTANTIATE_TEST_SUITE_P(RolesAndOwners, FolderLinks,
                         testing::Combine(testing::ValuesIn(kRoles), testing::Bool(), testing::Bool(),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<Case>& p) {
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) ? "_LinkOfNobody" : "_LinkOfRoot") +
                                  (std::get<2>(p.param) ? "ToNobodys" : "ToRoots") +
                                  (std::get<3>(p.param) ? "_RunAsNobody" : "_RunAsRoot");
                         });

// --- A folder swapped for a link while the run is inside it

// The area folder and a link of nobody's to root's folder trade places
// again and again (an atomic exchange) while history runs read and write in
// it: a folder walked is held, so a link that takes its place later is
// never followed, and one met on the way is refused. Nothing in the decoy
// is ever opened, read or written.
TEST(FolderSwappedForALink, TheDecoyIsNeverTouchedInAHundredRuns) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the link to nobody";
  FolderBoard board;
  const std::string decoy = board.at("DECOY");
  const std::string games = board.at("FILES/GAMES");
  const std::string swap = board.at("FILES/GAMES.SWAP");
  ASSERT_EQ(::chmod(decoy.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(decoy.c_str(), swap.c_str()), 0);
  ASSERT_EQ(::lchown(swap.c_str(), nobody_uid(), nobody_uid()), 0);
  const auto decoy_before = tree_of(decoy);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, decoy.c_str(), IN_ALL_EVENTS), 0);

  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    while (!stop.load()) {
      if (::renameat2(AT_FDCWD, games.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
    }
  });
  int refused = 0;
  for (int run = 0; run < 100; ++run) {
    const testkit::Result r = board.run({"-s", "-e=TXT"}, false);
    ASSERT_EQ(r.not_started, "");
    EXPECT_EQ(r.out.find("SECRET.ZIP"), std::string::npos) << "run " << run << "\n" << r.out << r.err;
    if (r.err.find(" on the way is a symbolic link owned by nobody to " + decoy) != std::string::npos) ++refused;
  }
  stop = true;
  swapper.join();

  char events[4096];
  const ssize_t got = ::read(watch, events, sizeof events);
  EXPECT_EQ(got, -1) << "the decoy was touched: " << got << " bytes of events";
  ::close(watch);
  EXPECT_EQ(tree_of(decoy), decoy_before);
  EXPECT_GT(swaps.load(), 100);
  EXPECT_GT(refused, 0) << "no run met the link: the race was not run";
}

}  // namespace
}  // namespace zorvane
