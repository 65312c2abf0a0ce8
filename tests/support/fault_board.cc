#include "tests/support/fault_board.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/sites.h"
#include "tests/support/board.h"

namespace zorvane::testkit {
namespace {

namespace fs = std::filesystem;

std::string dir1() {
  return dir_bytes({{.name = "ALPHA.ZIP", .desc = "Alpha tools", .times = 50, .len = 80},
                    {.name = "BETA.ZIP", .desc = "Beta, re-uploaded", .times = 7},
                    {.name = "GAMMA.ZIP", .desc = "Gamma, new", .times = 12},
                    {.name = "DELTA.ZIP", .desc = "Delta, deleted", .times = 99, .active = false}});
}
std::string dir2() {
  return dir_bytes({{.name = "ONE.ARC", .desc = "One", .times = 100}, {.name = "TWO.ARC", .desc = "Two", .times = 3}});
}
std::string dir3() {
  return dir_bytes({{.name = "NEW.ZIP", .desc = "First history run", .times = 8},
                    {.name = "NEWER.ZIP", .desc = "Another", .times = 1}});
}

// Every path of the board, relative to its root, and what it is for.
struct BoardPath {
  const char* rel;
  Role role;
  int area;
};
const BoardPath kBoardPaths[] = {
    {"", Role::kRoot, 0},
    {"CONFIG.BBS", Role::kConfig, 0},
    {"Sys", Role::kDefFolder, 0},
    {"Sys/FILE1.DEF", Role::kDefFile, 0},
    {"areas", Role::kAreasFolder, 0},
    {"areas/one", Role::kAreaFolder, 1},
    {"areas/one/AREA1.DIR", Role::kDirFile, 1},
    {"areas/one/AREA1.DLS", Role::kHistory, 1},
    {"areas/one/AREA1.$$$", Role::kSuccessor, 1},
    {"areas/two", Role::kAreaFolder, 2},
    {"areas/two/area2.dir", Role::kDirFile, 2},
    {"areas/two/area2.dls", Role::kHistory, 2},
    {"areas/two/AREA2.$$$", Role::kSuccessor, 2},
    {"areas/three", Role::kAreaFolder, 3},
    {"areas/three/AREA3.DIR", Role::kDirFile, 3},
    {"areas/three/AREA3.DLS", Role::kHistory, 3},
    {"areas/three/AREA3.$$$", Role::kSuccessor, 3},
    {"REPORT.TXT", Role::kReportFile, 0},
    {"AREA1.TXT", Role::kAreaReport, 1},
    {"AREA2.TXT", Role::kAreaReport, 2},
    {"AREA3.TXT", Role::kAreaReport, 3},
    {"Global.TXT", Role::kAreaReport, 0},
    {"printer.out", Role::kPrinter, 0},
};

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

std::string parent_of(const std::string& p) {
  size_t cut = p.find_last_of('/');
  return cut == std::string::npos ? std::string() : p.substr(0, cut);
}

bool is_lookup_kind(HostOp op) { return op == HostOp::kStat || op == HostOp::kListDir; }

// The P6 mapping of the host errors this test injects.
int p6(int err) {
  switch (err) {
    case ENOENT: return 2;
    case EACCES: return 5;
    case EMFILE: return 4;
    case EROFS: return 150;
    case ENOSPC: return 101;
    case EPIPE: return 101;  // injected only at writes: a write that cannot be completed
    default: return 162;
  }
}

Expected fatal(Site site, int number) {
  Expected e;
  e.end = Expected::End::kFatal;
  e.sites = {static_cast<uint32_t>(site)};
  e.number = number;
  return e;
}

Expected early(const std::string& message) {
  Expected e;
  e.end = Expected::End::kEarly;
  e.message = message;
  return e;
}

Expected silent(std::vector<int> skipped) {
  Expected e;
  e.end = Expected::End::kSilent;
  e.skipped = std::move(skipped);
  return e;
}

}  // namespace

FaultBoard::FaultBoard(FakeHost* fake) : fake_(fake) { reset(); }

std::string FaultBoard::root() const { return fake_ != nullptr ? std::string("/board") : tmp_->path(); }

void FaultBoard::put(const std::string& rel, const std::string& bytes) {
  if (fake_ != nullptr) {
    fake_->put_file(root() + "/" + rel, bytes);
  } else {
    write_file(tmp_->at(rel), bytes);
  }
}

void FaultBoard::put_dated(const std::string& rel, const std::string& bytes, int y, int m, int d) {
  put(rel, bytes);
  if (fake_ != nullptr) {
    fake_->set_mtime(root() + "/" + rel, FakeHost::noon_of(y, m, d));
  } else {
    set_mtime(tmp_->at(rel), y, m, d);
  }
}

void FaultBoard::reset() {
  if (fake_ != nullptr) {
    *fake_ = FakeHost();
    fake_->set_cwd(root());
  } else {
    tmp_ = std::make_unique<TempDir>();
  }
  ConfigSpec c;
  c.sysname = "FAULT BOARD";
  c.progpath = "C:\\Sys";
  put("CONFIG.BBS", config_bytes(c));
  put("Sys/FILE1.DEF",
      crlf_lines({"AREA1;First area;C:\\areas\\one\\", "AREA2;Second area;c:\\AREAS\\Two",
                  "a line without separator", "AREA3;Third area;C:\\areas\\THREE\\"}));
  put("areas/one/AREA1.DIR", dir1());
  put_dated("areas/one/AREA1.DLS", old_dls(1), 2026, 12, 1);
  put("areas/two/area2.dir", dir2());
  put_dated("areas/two/area2.dls", old_dls(2), 2026, 11, 30);
  put("areas/three/AREA3.DIR", dir3());
  put("printer.out", "");
}

AreaFacts FaultBoard::facts() const {
  AreaFacts f;
  for (int a = 1; a <= kAreas; ++a) f.dls_exists[a] = has_old_dls(a);
  f.lookup_reaches_end[1] = true;  // GAMMA.ZIP has no history
  return f;
}

std::string FaultBoard::dls_path(int area) const {
  for (const BoardPath& b : kBoardPaths) {
    if (b.role == Role::kHistory && b.area == area) return root() + "/" + b.rel;
  }
  return std::string();
}

std::string FaultBoard::old_dls(int area) const {
  switch (area) {
    case 1: return dls_bytes({{"ALPHA.ZIP", 20}, {"BETA.ZIP", 9}, {"STALE.ZIP", 4}});
    case 2: return dls_bytes({{"ONE.ARC", 40}, {"TWO.ARC", 3}});
    default: return std::string();  // area 3 has none
  }
}

std::string FaultBoard::new_dls(int area) const {
  switch (area) {
    case 1: return dls_bytes({{"ALPHA.ZIP", 50}, {"BETA.ZIP", 7}, {"GAMMA.ZIP", 12}});
    case 2: return dls_bytes({{"ONE.ARC", 100}, {"TWO.ARC", 3}});
    default: return dls_bytes({{"NEW.ZIP", 8}, {"NEWER.ZIP", 1}});
  }
}

bool FaultBoard::read(const std::string& path, std::string* bytes) const {
  if (fake_ != nullptr) return fake_->get_file(path, bytes);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  *bytes = read_file(path);
  return true;
}

std::vector<std::string> FaultBoard::names(const std::string& dir) const {
  return fake_ != nullptr ? fake_->names(dir) : list_dir(dir);
}

std::vector<std::string> FaultBoard::written_folders() const {
  std::vector<std::string> dirs = {root()};
  for (const BoardPath& b : kBoardPaths) {
    if (b.role == Role::kAreaFolder) dirs.push_back(root() + "/" + b.rel);
  }
  return dirs;
}

bool is_temporary(const std::string& name, bool successors) {
  return name.find(".~zorvane.") != std::string::npos || (successors && name.ends_with(".$$$"));
}

std::vector<std::pair<std::string, std::string>> FaultBoard::env() const {
  return {{"ZORVANE_DRIVE_C", root()}, {"ZORVANE_PRINTER", printer()}};
}

// --- Roles

const char* role_name(Role role) {
  switch (role) {
    case Role::kNone: return "none";
    case Role::kRoot: return "root";
    case Role::kConfig: return "config";
    case Role::kDefFolder: return "def-folder";
    case Role::kDefFile: return "def-file";
    case Role::kAreasFolder: return "areas-folder";
    case Role::kAreaFolder: return "area-folder";
    case Role::kDirFile: return "dir";
    case Role::kHistory: return "history";
    case Role::kSuccessor: return "successor";
    case Role::kReportFile: return "report-file";
    case Role::kAreaReport: return "area-report";
    case Role::kPrinter: return "printer";
    case Role::kScreen: return "screen";
    case Role::kToday: return "today";
  }
  return "?";
}

const char* step_name(Step step) {
  switch (step) {
    case Step::kUnknown: return "unknown";
    case Step::kOpen: return "open";
    case Step::kOpenCheck: return "open-check";
    case Step::kRead: return "read";
    case Step::kReadAtEnd: return "read-at-end";
    case Step::kWrite: return "write";
    case Step::kLastWrite: return "last-write";
    case Step::kSeek: return "seek";
    case Step::kFstat: return "fstat";
    case Step::kDate: return "date";
    case Step::kFsync: return "fsync";
    case Step::kClose: return "close";
    case Step::kRename: return "rename";
    case Step::kUnlink: return "unlink";
    case Step::kExists: return "exists";
    case Step::kSearch: return "search";
    case Step::kLock: return "lock";
    case Step::kChmod: return "chmod";
    case Step::kUnlock: return "unlock";
  }
  return "?";
}

PathRole FaultBoard::role_of(const std::string& path) const {
  if (path == "lp") return {Role::kPrinter, 0};  // the printer pipe, as the log names it
  const std::string top = root() + "/";
  std::string rel;
  if (path == root() || path == "." || path.empty()) {
    rel = "";
  } else if (path.starts_with(top)) {
    rel = path.substr(top.size());
  } else if (path.starts_with("./")) {
    rel = path.substr(2);
  } else if (!path.starts_with("/")) {
    rel = path;
  } else {
    return {};
  }
  // A report file written whole is first written under "NAME.~zorvane.PID": that is the report file's too.
  if (size_t at = rel.find(".~zorvane."); at != std::string::npos) rel.erase(at);
  for (const BoardPath& b : kBoardPaths) {
    if (same_ignoring_case(rel, b.rel)) return {b.role, b.area};
  }
  return {};
}

std::vector<OpRole> FaultBoard::classify(const std::vector<LoggedOp>& log) const {
  const size_t n = log.size();
  std::vector<OpRole> roles(n);
  auto at = [&](size_t i, Step step) {
    PathRole p = role_of(log[i].path);
    return OpRole{p.role, p.area, step, false};
  };

  // The searches for definition files: each listing, and the stats of its
  // entries right after it.
  const std::vector<std::string> searched = search_folders();
  std::vector<bool> search(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (log[i].op != HostOp::kListDir) continue;
    if (std::find(searched.begin(), searched.end(), log[i].path) == searched.end()) continue;
    search[i] = true;
    roles[i] = at(i, Step::kSearch);
    for (size_t j = i + 1; j < n && log[j].op == HostOp::kStat && parent_of(log[j].path) == log[i].path; ++j) {
      search[j] = true;
      roles[j] = roles[i];
    }
  }

  // The check right after a rename that a plain file now bears the new name
  // (lstat, logged as a stat): a step of that rename, not a lookup.
  std::vector<bool> check(n, false);
  for (size_t i = 1; i < n; ++i) {
    if (log[i].op == HostOp::kStat && log[i - 1].op == HostOp::kRename && log[i].path == log[i - 1].to) check[i] = true;
  }

  // Every other operation but the lookups: by the file it touches.
  for (size_t i = 0; i < n; ++i) {
    const LoggedOp& t = log[i];
    if (search[i] || check[i] || is_lookup_kind(t.op)) continue;
    switch (t.op) {
      case HostOp::kOpenRead: case HostOp::kOpenWrite: roles[i] = at(i, Step::kOpen); break;
      case HostOp::kRead: roles[i] = at(i, t.got == 0 ? Step::kReadAtEnd : Step::kRead); break;
      case HostOp::kWrite: roles[i] = at(i, Step::kWrite); break;
      case HostOp::kSeek: roles[i] = at(i, Step::kSeek); break;
      case HostOp::kFstat: {
        bool check = i > 0 && log[i - 1].op == HostOp::kOpenRead && log[i - 1].fd == t.fd;
        bool date = i + 1 < n && log[i + 1].op == HostOp::kClock && log[i + 1].path == "local_date";
        roles[i] = at(i, check ? Step::kOpenCheck : date ? Step::kDate : Step::kFstat);
        break;
      }
      case HostOp::kFsync: roles[i] = at(i, Step::kFsync); break;
      case HostOp::kClose: roles[i] = at(i, Step::kClose); break;
      case HostOp::kRename: roles[i] = at(i, Step::kRename); break;
      case HostOp::kUnlink: roles[i] = at(i, Step::kUnlink); break;
      case HostOp::kStdoutWrite: roles[i] = {Role::kScreen, 0, Step::kWrite, false}; break;
      case HostOp::kSpawn: roles[i] = {Role::kPrinter, 0, Step::kOpen, false}; break;
      case HostOp::kWait: roles[i] = {Role::kPrinter, 0, Step::kClose, false}; break;
      case HostOp::kClock:
        if (t.path == "today") {
          roles[i] = {Role::kToday, 0, Step::kDate, false};
        } else if (i > 0) {
          roles[i] = roles[i - 1];  // the date of the file whose fstat came just before
          roles[i].step = Step::kDate;
        }
        break;
      case HostOp::kLock: roles[i] = at(i, Step::kLock); break;
      case HostOp::kChmod: case HostOp::kChown: roles[i] = at(i, Step::kChmod); break;
      case HostOp::kUnlock: roles[i] = at(i, Step::kUnlock); break;
      case HostOp::kStat: case HostOp::kListDir: break;
    }
  }
  for (size_t i = 1; i < n; ++i) {
    if (check[i]) roles[i] = roles[i - 1];  // the rename's own file, as a rename
  }
  // The printer's last write is the form feed of the closing steps.
  for (size_t i = n; i-- > 0;) {
    if (roles[i].role == Role::kPrinter && log[i].op == HostOp::kWrite) {
      roles[i].step = Step::kLastWrite;
      break;
    }
  }

  // The lookups: each run of them ends at the operation it serves, and holds
  // that operation's own lookups from the first stat of its file on (a
  // rename's: of its old name, then its new one). The lookups before those
  // looked up a name that was not found, so it got no operation of its own:
  // they have the role of the file their first stat names (the resolver
  // starts each name with a stat of the whole), looked up for an open when
  // an open follows, or, before a rename, for the check whether it exists.
  for (size_t i = 0; i < n;) {
    if (search[i] || check[i] || !is_lookup_kind(log[i].op)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < n && !search[end] && !check[end] && is_lookup_kind(log[end].op)) ++end;
    OpRole served;
    if (end < n) {
      HostOp op = log[end].op;
      if (search[end] || op == HostOp::kOpenRead || op == HostOp::kOpenWrite || op == HostOp::kRename ||
          op == HostOp::kUnlink) {
        served = roles[end];
      }
    }
    served.lookup = true;
    size_t own = i;
    auto own_file = [&](size_t j) {
      PathRole p = role_of(log[j].path);
      return log[j].op == HostOp::kStat && p.role == served.role && p.area == served.area;
    };
    while (own < end && !own_file(own)) ++own;
    OpRole missed;  // the name not found, when there is one
    missed.lookup = true;
    if (own > i && log[i].op == HostOp::kStat) {
      PathRole p = role_of(log[i].path);
      missed.role = p.role;
      missed.area = p.area;
      missed.step = served.step == Step::kRename ? Step::kExists
                    : served.step == Step::kOpen  ? Step::kOpen
                                                  : Step::kUnknown;
    }
    for (size_t j = i; j < own; ++j) roles[j] = missed;
    for (size_t j = own; j < end; ++j) roles[j] = served;
    i = end;
  }
  return roles;
}

// --- Expected outcomes

Expected expected_outcome(const OpRole& r, HostOp op, int err, const AreaFacts& facts) {
  Expected e;
  e.end = Expected::End::kUnclassified;  // until a rule below applies
  const Expected unchanged;  // the run goes on as if nothing had failed
  if (op == HostOp::kRead && err == 0) return unchanged;  // a short read is read again
  const int d = p6(err);
  const Step s = r.step;
  const bool opening = s == Step::kOpen || s == Step::kOpenCheck;
  const bool reading = s == Step::kRead || s == Step::kReadAtEnd;
  switch (r.role) {
    case Role::kConfig:
      if (opening) e = early("Error - Can't find config file  --> CONFIG.BBS");
      else if (s == Step::kFstat) e = fatal(Site::kConfigSize, d);
      else if (reading) e = fatal(Site::kConfigRead, d);
      else if (s == Step::kClose) e = fatal(Site::kConfigClose, d);
      break;
    case Role::kReportFile:
      if (opening) e = early("Error - Can't open output file --> REPORT.TXT");
      else if (s == Step::kWrite) e = fatal(Site::kFileWrite, d);
      // Written whole: closed, then put in place of the old file by a rename.
      else if (s == Step::kClose || s == Step::kChmod || s == Step::kRename) e = fatal(Site::kReportFileClose, d);
      break;
    case Role::kAreaReport:
      if (opening) e = fatal(Site::kReportCreate, d);
      else if (s == Step::kWrite) e = fatal(Site::kFileWrite, d);
      else if (s == Step::kClose || s == Step::kChmod || s == Step::kRename) e = fatal(Site::kReportFinish, d);
      break;
    case Role::kPrinter:
      // Any failure of the printer is a device error: at its last steps, or at a line.
      e = fatal(s == Step::kLastWrite || s == Step::kClose ? Site::kPrinterFinish : Site::kPrinterWrite, 160);
      break;
    case Role::kScreen:
      e = fatal(Site::kScreenWrite, d);
      break;
    case Role::kToday:
      e = fatal(Site::kReportDate, d);
      break;
    case Role::kDefFolder:
      // A directory search that fails finds nothing: without the definition
      // file no area is scanned.
      if (s == Step::kSearch) e = silent({1, 2, 3});
      break;
    case Role::kRoot:
      // The current directory holds no definition file: a search of it that fails changes nothing.
      if (s == Step::kSearch) e = silent({});
      break;
    case Role::kDefFile:
      if (opening) e = fatal(Site::kDefOpen, d);
      else if (reading) e = fatal(Site::kDefRead, d);
      else if (s == Step::kClose) e = fatal(Site::kDefClose, d);
      break;
    case Role::kDirFile:
      if (opening) {
        // A directory file that is not there, not a file or not readable is
        // passed over; a failure of the system itself ends the run.
        e = d == 2 || d == 3 || d == 5 ? silent({r.area}) : fatal(Site::kDirOpen, d);
      } else if (reading) {
        // One host read serves many records: the header's, an entry's or the end test's.
        e = fatal(Site::kDirHeaderRead, d);
        e.sites.push_back(static_cast<uint32_t>(Site::kDirEntryRead));
        e.sites.push_back(static_cast<uint32_t>(Site::kDirEndTest));
      } else if (s == Step::kClose) {
        e = fatal(Site::kDirClose, d);
      } else if (s == Step::kLock) {
        // Held by another run: the run waits, and its next try has it (only
        // one operation fails); a file system that cannot lock: the run goes
        // on unlocked. Either way with a warning, and nothing else changes.
        e = unchanged;
      } else if (s == Step::kUnlock) {
        e = unchanged;  // letting go cannot fail in a way that matters
      }
      break;
    case Role::kHistory:
      // A history file that cannot be opened is no history; one that is there
      // all the same is kept, and the rename onto it fails (error 5).
      if (opening) e = facts.dls_exists[r.area] ? fatal(Site::kHistoryReplace, 5) : silent({});
      // The check for a history file that could not be opened: when it cannot
      // tell, there is none to keep, and the successor takes the name.
      else if (s == Step::kExists) e = silent({});
      // The read that finds the end: only a lookup that matches no record gets there.
      else if (s == Step::kReadAtEnd) e = facts.lookup_reaches_end[r.area] ? fatal(Site::kHistoryRead, d) : unchanged;
      else if (s == Step::kDate) e = fatal(Site::kHistoryDate, d);
      else if (s == Step::kFstat) e = fatal(Site::kHistorySize, d);  // the size, for the index
      else if (s == Step::kSeek) e = fatal(Site::kHistoryRewind, d);
      else if (s == Step::kRead) e = fatal(Site::kHistoryRead, d);
      else if (s == Step::kClose) e = fatal(Site::kHistoryClose, d);
      break;
    case Role::kSuccessor:
      if (opening) {
        e = fatal(Site::kSuccessorCreate, d);
      } else if (s == Step::kWrite) {
        // The successor is written in blocks: a record's write, or the flush before the rename.
        e = fatal(Site::kSuccessorWrite, d);
        e.sites.push_back(static_cast<uint32_t>(Site::kSuccessorFlush));
      } else if (s == Step::kFsync) {
        e = fatal(Site::kSuccessorFlush, d);
      } else if (s == Step::kClose) {
        e = fatal(Site::kSuccessorClose, d);
      } else if (s == Step::kRename) {
        e = fatal(Site::kHistoryReplace, d);
      }
      break;
    case Role::kNone: case Role::kAreasFolder: case Role::kAreaFolder:
      break;  // no operation is done for these alone
  }
  return e;
}

}  // namespace zorvane::testkit
