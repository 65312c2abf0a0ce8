#include "tests/support/fault_board.h"

#include <algorithm>
#include <cerrno>
#include <exception>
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

// The files a run replaces whole, in the order of output_paths().
const BoardPath kOutputs[] = {
    {"areas/one/AREA1.DLS", Role::kHistory, 1},
    {"areas/two/area2.dls", Role::kHistory, 2},
    {"areas/three/AREA3.DLS", Role::kHistory, 3},
    {"REPORT.TXT", Role::kReportFile, 0},
    {"AREA1.TXT", Role::kAreaReport, 1},
    {"AREA2.TXT", Role::kAreaReport, 2},
    {"AREA3.TXT", Role::kAreaReport, 3},
    {"Global.TXT", Role::kAreaReport, 0},
};
constexpr int kOutputCount = static_cast<int>(sizeof kOutputs / sizeof kOutputs[0]);

// Yesterday's report files, as reset() leaves them.
std::string old_report(int output) {
  switch (output) {
    case 3: return crlf_lines({"Yesterday's single report file"});
    case 4: return crlf_lines({"Yesterday's report of area 1"});
    case 7: return crlf_lines({"Yesterday's global report"});
    default: return std::string();  // none
  }
}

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

FaultBoard::Folder::Folder() {
#ifndef _WIN32
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) {
    try {
      path = make_temp_dir("/dev/shm", "zorvane-test-");
      return;
    } catch (const std::exception&) {
      // Not ours to write in: where the tests' folders go.
    }
  }
#endif
  path = make_temp_dir(temp_parent(), "zorvane-test-");
}

FaultBoard::Folder::~Folder() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::string FaultBoard::root() const { return fake_ != nullptr ? std::string("/board") : tmp_->path; }

void FaultBoard::put(const std::string& rel, const std::string& bytes) {
  if (fake_ != nullptr) {
    fake_->put_file(root() + "/" + rel, bytes);
  } else {
    write_file(root() + "/" + rel, bytes);
  }
}

void FaultBoard::put_dated(const std::string& rel, const std::string& bytes, int y, int m, int d) {
  put(rel, bytes);
  if (fake_ != nullptr) {
    fake_->set_mtime(root() + "/" + rel, FakeHost::noon_of(y, m, d));
  } else {
    set_mtime(root() + "/" + rel, y, m, d);
  }
}

void FaultBoard::reset() {
  if (fake_ != nullptr) {
    const bool syncs = fake_->file_system_syncs;
    *fake_ = FakeHost();
    fake_->file_system_syncs = syncs;
    fake_->set_cwd(root());
  } else {
    tmp_ = std::make_unique<Folder>();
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
  for (int o = kAreas; o < kOutputCount; ++o) {
    if (!old_report(o).empty()) put(kOutputs[o].rel, old_report(o));
  }
  put("printer.out", "");
}

AreaFacts FaultBoard::facts() const {
  AreaFacts f;
  for (int a = 1; a <= kAreas; ++a) f.dls_exists[a] = has_old_dls(a);
  f.lookup_reaches_end[1] = true;  // GAMMA.ZIP has no history
  f.report_file_exists = !old_report(output_of({Role::kReportFile, 0})).empty();
  for (int a = 0; a <= kAreas; ++a) f.area_report_exists[a] = !old_report(output_of({Role::kAreaReport, a})).empty();
  return f;
}

std::vector<std::string> FaultBoard::output_paths() const {
  std::vector<std::string> paths;
  for (const BoardPath& b : kOutputs) paths.push_back(root() + "/" + b.rel);
  return paths;
}

bool FaultBoard::old_output(int output, std::string* bytes) const {
  *bytes = output < kAreas ? old_dls(output + 1) : old_report(output);
  return !bytes->empty();
}

int FaultBoard::output_of(const PathRole& p) {
  const Role role = p.role == Role::kSuccessor ? Role::kHistory : p.role;
  for (int o = 0; o < kOutputCount; ++o) {
    if (kOutputs[o].role == role && kOutputs[o].area == p.area) return o;
  }
  return -1;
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
    case Step::kName: return "name";
    case Step::kSearch: return "search";
    case Step::kLock: return "lock";
    case Step::kChmod: return "chmod";
    case Step::kUnlock: return "unlock";
    case Step::kIdentity: return "identity";
    case Step::kListing: return "listing";
    case Step::kCommitCheck: return "commit-check";
    case Step::kCommitSync: return "commit-sync";
    case Step::kCommitPlace: return "commit-place";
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
  if (rel.ends_with("/")) rel.pop_back();  // a folder as the program names it for a sync or a stat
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
  // The operations the exceptions give their roles, which the general rules
  // below leave alone (and where a run of lookups ends).
  std::vector<bool> fixed(n, false);
  auto fix = [&](size_t i, OpRole r) {
    roles[i] = r;
    fixed[i] = true;
  };

  // The searches for definition files: each listing, and the stats of its
  // entries right after it.
  const std::vector<std::string> searched = search_folders();
  for (size_t i = 0; i < n; ++i) {
    if (log[i].op != HostOp::kListDir) continue;
    if (std::find(searched.begin(), searched.end(), log[i].path) == searched.end()) continue;
    fix(i, at(i, Step::kSearch));
    for (size_t j = i + 1; j < n && log[j].op == HostOp::kStat && parent_of(log[j].path) == log[i].path; ++j) {
      fix(j, roles[i]);
    }
  }

  // A temporary just made: the stat of its folder that finds the run's
  // listing of it (the listing told of the new entry), what it is (fstat)
  // and its folder (stat); and a report file's handed over: its folder's
  // listing told of the name it is to bear.
  auto is_folder = [&](size_t i) {
    const Role r = role_of(log[i].path).role;
    return log[i].op == HostOp::kStat &&
           (r == Role::kRoot || r == Role::kAreaFolder || r == Role::kAreasFolder || r == Role::kDefFolder);
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    const LoggedOp& t = log[i];
    const bool made = t.op == HostOp::kOpenWrite && t.result == 0 && is_temporary(t.path, true);
    const bool handed_over = t.op == HostOp::kClose && t.path.find(".~zorvane.") != std::string::npos;
    if (!made && !handed_over) continue;
    size_t j = i + 1;
    if (is_folder(j)) fix(j++, at(i, Step::kListing));
    if (!made || j >= n || log[j].op != HostOp::kFstat || log[j].fd != t.fd) continue;
    fix(j, at(i, Step::kIdentity));
    if (j + 1 < n && log[j + 1].op == HostOp::kStat) fix(j + 1, roles[j]);
  }

  // The board's lock: the open of what it is taken on, and that descriptor's close.
  for (size_t i = 0; i + 1 < n; ++i) {
    if (log[i].op != HostOp::kOpenRead || log[i + 1].op != HostOp::kLock || log[i + 1].fd != log[i].fd) continue;
    fix(i, at(i, Step::kLock));
    for (size_t j = i + 1; j < n; ++j) {
      if (log[j].op == HostOp::kClose && log[j].fd == log[i].fd) {
        fix(j, at(j, Step::kUnlock));
        break;
      }
    }
  }

  // The commit: from the first stat that finds a temporary to its last
  // rename or sync; checks, then syncs, until its first rename.
  size_t commit = n;
  for (size_t i = 0; i < n && commit == n; ++i) {
    if (log[i].op == HostOp::kStat && log[i].result == 0 && is_temporary(log[i].path, true)) commit = i;
  }
  size_t commit_end = commit, first_rename = n;
  for (size_t i = commit; i < n; ++i) {
    if (log[i].op == HostOp::kRename || log[i].op == HostOp::kFsync) commit_end = i + 1;
    if (log[i].op == HostOp::kRename && first_rename == n) first_rename = i;
  }
  auto is_look_once_renamed = [&](size_t i) {
    return i > 0 && log[i].op == HostOp::kStat && log[i - 1].op == HostOp::kRename && log[i].path == log[i - 1].to;
  };
  for (size_t i = commit; i < commit_end; ++i) {
    const LoggedOp& t = log[i];
    if (i < first_rename && t.op == HostOp::kStat) {
      OpRole r = at(i, Step::kCommitCheck);
      // A folder is checked for the file checked just before it.
      if (output_of({r.role, r.area}) < 0 && i > commit) r = roles[i - 1];
      fix(i, r);
    } else if (i < first_rename) {
      fix(i, at(i, Step::kCommitSync));
    } else if (t.op == HostOp::kRename) {
      fix(i, at(i, Step::kCommitPlace));
    } else if (is_look_once_renamed(i)) {
      fix(i, roles[i - 1]);  // what bears the name just renamed to: a step of that rename
    } else {
      // A sync of the renames before it (each with its look): [first, last).
      size_t last = i;
      while (last > first_rename && log[last - 1].op != HostOp::kRename && !is_look_once_renamed(last - 1)) --last;
      size_t first = last;
      while (first > first_rename && (log[first - 1].op == HostOp::kRename || is_look_once_renamed(first - 1))) {
        --first;
      }
      const PathRole folder = role_of(t.path);
      OpRole r = roles[first];
      for (size_t j = first; j < last; ++j) {
        if (log[j].op != HostOp::kRename) continue;
        const PathRole in = role_of(parent_of(log[j].to));
        if (in.role == folder.role && in.area == folder.area) {
          r = roles[j];
          break;
        }
      }
      fix(i, r);
    }
  }

  // Every other operation but the lookups: by the file it touches.
  for (size_t i = 0; i < n; ++i) {
    const LoggedOp& t = log[i];
    if (fixed[i] || is_lookup_kind(t.op)) continue;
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
  // The printer's last write is the form feed of the closing steps.
  for (size_t i = n; i-- > 0;) {
    if (roles[i].role == Role::kPrinter && log[i].op == HostOp::kWrite) {
      roles[i].step = Step::kLastWrite;
      break;
    }
  }

  // The lookups: each run of them ends at the operation it serves, and holds
  // that operation's own lookups from the first stat of its file on. The
  // lookups before those looked up a name that was not found, so it got no
  // operation of its own: they have the role of the file their first stat
  // names (the resolver starts each name with a stat of the whole), looked
  // up for an open when an open follows. Those that end at a successor's
  // hand-over look up its history file's name; where there was no history
  // file, after the check whether one is there, which starts with a stat of
  // the same whole name.
  for (size_t i = 0; i < n;) {
    if (fixed[i] || !is_lookup_kind(log[i].op)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < n && !fixed[end] && is_lookup_kind(log[end].op)) ++end;
    OpRole served;
    size_t named_from = end;  // where the lookups of the history's name for its successor start
    if (end < n) {
      HostOp op = log[end].op;
      if (fixed[end] && roles[end].step == Step::kSearch) {
        served = roles[end];
      } else if (op == HostOp::kOpenRead || op == HostOp::kOpenWrite || op == HostOp::kRename ||
                 op == HostOp::kUnlink) {
        served = roles[end];
      } else if (roles[end].role == Role::kSuccessor) {
        served = {Role::kHistory, roles[end].area, Step::kName, false};
        named_from = i;
        if (!has_old_dls(served.area)) {
          for (size_t j = i + 1; j < end && named_from == i; ++j) {
            if (log[j].path == log[i].path) named_from = j;
          }
        }
      }
    }
    served.lookup = true;
    if (named_from < end) {
      for (size_t j = i; j < named_from; ++j) roles[j] = {Role::kHistory, served.area, Step::kExists, true};
      for (size_t j = named_from; j < end; ++j) roles[j] = served;
      i = end;
      continue;
    }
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
      missed.step = served.step == Step::kOpen ? Step::kOpen : Step::kUnknown;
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
  // The commit: a check that fails puts nothing in place (a temporary or
  // folder that is not the run's any more is error 5, a history file that
  // cannot be looked at its own error), nor does a sync before the first
  // rename; a rename or a sync of renames ends the run where it is.
  if (s == Step::kCommitCheck) return fatal(Site::kCommitCheck, r.role == Role::kHistory ? d : 5);
  if (s == Step::kCommitSync) return fatal(Site::kCommitSync, d);
  if (s == Step::kCommitPlace) return fatal(Site::kCommitPlace, d);
  // The run's listing of a folder not found for an entry it made: the
  // listing is not told of it, and nothing else changes.
  if (s == Step::kListing) return unchanged;
  // A report file's temporary that cannot be made for want of permission in
  // its folder: a file there is written in place at the run's end instead.
  auto in_place = [&](bool exists) { return exists && op == HostOp::kOpenWrite && err == EACCES; };
  const bool creating = opening || s == Step::kIdentity;
  // Written whole: finished (its bits, a sync where each file is synced by
  // itself, the close) and handed over to be put in place at the run's end.
  const bool finishing = s == Step::kClose || s == Step::kChmod || s == Step::kFsync;
  switch (r.role) {
    case Role::kConfig:
      // The board's lock (on its folder): one that cannot be opened ends
      // the run; held by another run, the run waits, and its next try has
      // it (only one operation fails); a file system that cannot lock: the
      // run goes on unlocked. Letting go cannot fail in a way that matters.
      if (s == Step::kLock) e = op == HostOp::kOpenRead ? fatal(Site::kHistoryLock, d) : unchanged;
      else if (s == Step::kUnlock) e = unchanged;
      else if (opening) e = early("Error - Can't find config file  --> CONFIG.BBS");
      else if (s == Step::kFstat) e = fatal(Site::kConfigSize, d);
      else if (reading) e = fatal(Site::kConfigRead, d);
      else if (s == Step::kClose) e = fatal(Site::kConfigClose, d);
      break;
    case Role::kReportFile:
      if (in_place(facts.report_file_exists)) e = unchanged;
      else if (creating) e = early("Error - Can't open output file --> REPORT.TXT");
      else if (s == Step::kWrite) e = fatal(Site::kFileWrite, d);
      else if (finishing) e = fatal(Site::kReportFileClose, d);
      break;
    case Role::kAreaReport:
      if (in_place(facts.area_report_exists[r.area])) e = unchanged;
      else if (creating) e = fatal(Site::kReportCreate, d);
      else if (s == Step::kWrite) e = fatal(Site::kFileWrite, d);
      else if (finishing) e = fatal(Site::kReportFinish, d);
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
      }
      break;
    case Role::kHistory:
      // A history file that cannot be opened is no history; one that is there
      // all the same is kept, and the run ends before its successor is
      // handed over (error 5).
      if (opening) e = facts.dls_exists[r.area] ? fatal(Site::kHistoryReplace, 5) : silent({});
      // The check for a history file that could not be opened: when it cannot
      // tell, there is none to keep, and the successor takes the name.
      else if (s == Step::kExists) e = silent({});
      // The name the successor is to take cannot be worked out.
      else if (s == Step::kName) e = fatal(Site::kHistoryReplace, d);
      // The read that finds the end: only a lookup that matches no record gets there.
      else if (s == Step::kReadAtEnd) e = facts.lookup_reaches_end[r.area] ? fatal(Site::kHistoryRead, d) : unchanged;
      else if (s == Step::kDate) e = fatal(Site::kHistoryDate, d);
      else if (s == Step::kFstat) e = fatal(Site::kHistorySize, d);  // the size, for the index
      else if (s == Step::kSeek) e = fatal(Site::kHistoryRewind, d);
      else if (s == Step::kRead) e = fatal(Site::kHistoryRead, d);
      else if (s == Step::kClose) e = fatal(Site::kHistoryClose, d);
      break;
    case Role::kSuccessor:
      if (creating) {
        e = fatal(Site::kSuccessorCreate, d);
      } else if (s == Step::kWrite) {
        // The successor is written in blocks: a record's write, or the last
        // block's at its hand-over.
        e = fatal(Site::kSuccessorWrite, d);
        e.sites.push_back(static_cast<uint32_t>(Site::kSuccessorClose));
      } else if (s == Step::kFsync || s == Step::kClose) {
        // Its hand-over: synced by itself where no file system can be
        // synced at once, and closed.
        e = fatal(Site::kSuccessorClose, d);
      }
      break;
    case Role::kNone: case Role::kAreasFolder: case Role::kAreaFolder:
      break;  // no operation is done for these alone
  }
  return e;
}

}  // namespace zorvane::testkit
