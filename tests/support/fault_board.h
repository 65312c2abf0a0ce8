// A small board for fault injection and crash tests: three areas (two with
// old history files, one without), one definition file, host names in mixed
// case, on the real disk or in a FakeHost. The board names the role of each
// of its paths, and gives each operation of a run's FaultHost log the role
// of the file it serves, for the table of expected outcomes.
#ifndef ZORVANE_TESTS_SUPPORT_FAULT_BOARD_H_
#define ZORVANE_TESTS_SUPPORT_FAULT_BOARD_H_

#include <memory>
#include <string>
#include <vector>

#include "os/host.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_host.h"
#include "tests/support/testkit.h"

namespace zorvane::testkit {

// What the board holds that decides some outcomes, per area 1 to 3.
struct AreaFacts {
  bool dls_exists[4] = {false, false, false, false};  // a history file before the run
  // Some active entry matches no record of the history file, so the
  // literal lookup reads on to its end.
  bool lookup_reaches_end[4] = {false, false, false, false};
  // A report file before the run: REPORT.TXT, and the -e= file of area 1
  // to 3 (0: Global.TXT).
  bool report_file_exists = false;
  bool area_report_exists[4] = {false, false, false, false};
};

// What a path of the board is for.
enum class Role {
  kNone,         // nothing of the board
  kRoot,         // the root: drive C: and the run's current directory
  kConfig,       // CONFIG.BBS
  kDefFolder,    // Sys, the configuration's program path
  kDefFile,      // Sys/FILE1.DEF
  kAreasFolder,  // areas, which holds the area folders
  kAreaFolder,   // an area's folder
  kDirFile,      // an area's NAME.DIR
  kHistory,      // an area's NAME.DLS
  kSuccessor,    // an area's NAME.$$$
  kReportFile,   // REPORT.TXT, the one report file of -f=
  kAreaReport,   // AREAn.TXT, and Global.TXT (area 0): the report files of -e=
  kPrinter,      // printer.out (ZORVANE_PRINTER), or the pipe to lp
  kScreen,       // standard output
  kToday,        // the clock's today: the date in the reports' titles
};
const char* role_name(Role role);

struct PathRole {
  Role role = Role::kNone;
  int area = 0;  // 1 to 3 for an area's folder and files and its report file
};

// What an operation does to the file of its role.
enum class Step {
  kUnknown,    // a lookup that serves no operation
  kOpen,       // an open (the start of the printer pipe), or a lookup serving one
  kOpenCheck,  // the fstat right after an open_read: the open refusing a directory
  kRead,       // a read that delivers bytes
  kReadAtEnd,  // a read that delivers none: the one that finds the end
  kWrite,
  kLastWrite,  // the printer's last write: the form feed of the run's end
  kSeek,
  kFstat,      // an fstat that is neither the open's check nor the date's: the size
  kDate,       // the fstat whose time the next operation, local_date, turns into a date; and that call
  kFsync,
  kClose,      // a close (the wait for the printer pipe)
  kRename,     // a rename, or a lookup serving one
  kUnlink,     // an unlink, or a lookup serving one
  kExists,     // a lookup of the check whether the history file is there (see classify)
  kName,       // a lookup of the history file's name for its successor, at the successor's hand-over
  kSearch,     // the directory search for definition files (see classify)
  kLock,       // the board's lock a history run takes: opening what it is taken on, and taking it
  kUnlock,     // and letting go of it (and closing it) once every file is in place
  kChmod,      // a new report file given the permission bits (and owner) of the one it replaces
  kIdentity,   // the fstat of a temporary just made and the stat of its folder: steps of its creation
  kListing,    // the stat of a folder that finds the run's listing of it, to tell it of an entry made
  // The run's end, where its files are put in place (see classify):
  kCommitCheck,  // each temporary, its folder and each history file checked
  kCommitSync,   // the new files made to reach the disk, before any rename
  kCommitPlace,  // a rename, the look at what then bears its name, or the sync
                 // that makes a group of renames durable
};
const char* step_name(Step step);

struct OpRole {
  Role role = Role::kNone;
  int area = 0;
  Step step = Step::kUnknown;
  bool lookup = false;  // a stat or list_dir done while resolving a name
};

// The board's files, written anew by reset().
class FaultBoard {
 public:
  // On the real disk (in a fresh temporary directory) or in `fake`, which
  // reset() makes anew but for its file_system_syncs.
  explicit FaultBoard(FakeHost* fake = nullptr);
  void reset();
  // Whether area 1 to 3 has a history file after reset() (area 3 has none).
  bool has_old_dls(int area) const { return !old_dls(area).empty(); }
  // The facts of the board as reset() writes it.
  AreaFacts facts() const;
  // The board's root directory (drive C:, and the current directory of a run).
  std::string root() const;
  std::string printer() const { return root() + "/printer.out"; }
  // The history file of area 1 to 3, and its contents before and after a
  // fault-free history run.
  std::string dls_path(int area) const;
  std::string old_dls(int area) const;
  std::string new_dls(int area) const;
  // Reads a file of the board; false when it is missing.
  bool read(const std::string& path, std::string* bytes) const;
  std::vector<std::string> names(const std::string& dir) const;
  Host& host() { return fake_ != nullptr ? static_cast<Host&>(*fake_) : real_host(); }
  std::vector<std::pair<std::string, std::string>> env() const;

  // The role of a host path as the program names it: absolute or relative
  // to the root, in any letter case (a DOS name finds its file in any case).
  PathRole role_of(const std::string& path) const;

  // The role of every operation of a run's log:
  //  - an open, read, write, seek, fstat, fsync, close, rename or unlink has
  //    the role of the file it touches;
  //  - a lookup (a stat or list_dir while resolving a name) has the role and
  //    step of the operation it serves: the next open, rename, unlink or
  //    search listing in the log;
  // with the exceptions the program has:
  //  - the directory search for definition files: a listing of one of
  //    search_folders(), the lookups before it, and the stats right after it
  //    of entries of that folder as listed (a lookup names the same file as
  //    the program spells it, C:\SYS\FILE1.DEF), step kSearch;
  //  - a name that is not found gets no operation, so its lookups come
  //    before those of the next operation: they have the role of the file
  //    they look up. Area 3's history file: looked up for its open (step
  //    kOpen, before the successor's open), and, since none could be opened,
  //    for the check whether it exists (step kExists);
  //  - the lookups that end at a successor's hand-over (its last write,
  //    fsync or close) look up the name it is to take, the history file's
  //    (step kName; for area 3 after those of the check whether it exists);
  //  - the fstat right after a temporary's open_write and the stat after it
  //    (its folder) are steps of its creation (kIdentity); a stat of a
  //    folder right after that open_write, or after the close of a report
  //    file's temporary, finds the run's listing of the folder (kListing);
  //  - the open_read right before the lock (the board's folder, logged as
  //    CONFIG.BBS) is a step of the lock, and so is its descriptor's close
  //    (kLock, kUnlock);
  //  - the commit, from the first stat that finds a temporary: its checks
  //    (stats; a folder's has the role of the file checked just before it),
  //    the syncs before its first rename, then its renames, each followed
  //    by a stat of what bears the name (a step of that rename), and syncs
  //    (a sync has the role of the first file renamed in its folder since
  //    the last syncs).
  std::vector<OpRole> classify(const std::vector<LoggedOp>& log) const;

  // The files a run replaces whole: each area's history file (output 0 to
  // 2), REPORT.TXT (-f=), AREA1.TXT to AREA3.TXT and Global.TXT (-e=), as
  // host paths; and what reset() puts there (false: nothing). REPORT.TXT,
  // AREA1.TXT and Global.TXT are there before a run, the other two are not.
  std::vector<std::string> output_paths() const;
  bool old_output(int output, std::string* bytes) const;
  // Whether output `output` is a history file.
  static bool is_history_output(int output) { return output < kAreas; }
  // The output a path of that role is (-1: none): a history file (a
  // successor's too), or a report file (also named by its temporary).
  static int output_of(const PathRole& p);

  // The folders the run searches for definition files, as it lists them:
  // the configuration's program path, and its empty paths, the current
  // directory.
  std::vector<std::string> search_folders() const { return {root() + "/Sys", "."}; }

  // The folders a run writes in: the root, its current directory (the report
  // files, each written whole under a temporary name, and the printer's
  // file), and the areas' folders (the successors).
  std::vector<std::string> written_folders() const;

  static constexpr int kAreas = 3;

 private:
  void put(const std::string& rel, const std::string& bytes);
  void put_dated(const std::string& rel, const std::string& bytes, int y, int m, int d);

  // The board's folder on the real disk, removed with it: on a memory file
  // system where the machine has one. Each run syncs the file system that
  // holds its files, which on a disk waits for every dirty page of the
  // machine, and the enumerations make thousands of runs; what reaches the
  // disk is for FakeHost's power cuts to test.
  struct Folder {
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string path;
  };

  FakeHost* fake_;
  std::unique_ptr<Folder> tmp_;
};

// Whether `name` is a temporary of a run: a report file written whole
// ("NAME.~zorvane.PID.<16 hex>"), or, with `successors`, an area's NAME.$$$.
// A run that ends, however, leaves neither; one killed (or cut off by a
// power cut) may, and the next run replaces a successor.
bool is_temporary(const std::string& name, bool successors);

// What a run does with a failure of one operation.
struct Expected {
  // kUnclassified: no rule covers the operation.
  enum class End { kNormal, kSilent, kEarly, kFatal, kUnclassified } end = End::kNormal;
  std::string message;           // kEarly: the message line
  std::vector<uint32_t> sites;   // kFatal: the possible location codes
  int number = 0;                // kFatal: the error number
  std::vector<int> skipped;      // kSilent: areas (1 to 3) left out of the run
};

// The outcome the program must give for an operation of kind `op` and role
// `role` failing with host error `err` (0: a short read).
Expected expected_outcome(const OpRole& role, HostOp op, int err, const AreaFacts& facts);

}  // namespace zorvane::testkit

#endif  // ZORVANE_TESTS_SUPPORT_FAULT_BOARD_H_
