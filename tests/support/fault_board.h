// A small board for fault injection and crash tests: three areas (two with
// old history files, one without), one definition file, host names in mixed
// case, on the real disk or in a FakeHost. Also the classification of each
// operation of a run's FaultHost log by the file it serves.
#ifndef ZORVANE_TESTS_SUPPORT_FAULT_BOARD_H_
#define ZORVANE_TESTS_SUPPORT_FAULT_BOARD_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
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
};

// The board's files, written anew by reset().
class FaultBoard {
 public:
  // On the real disk (in a fresh temporary directory) or in `fake`.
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

  static constexpr int kAreas = 3;

 private:
  void put(const std::string& rel, const std::string& bytes);
  void put_dated(const std::string& rel, const std::string& bytes, int y, int m, int d);

  FakeHost* fake_;
  std::unique_ptr<TempDir> tmp_;
};

// What a run does with a failure of one operation.
struct Expected {
  // kUnclassified: no rule covers the operation.
  enum class End { kNormal, kSilent, kEarly, kFatal, kUnclassified } end = End::kNormal;
  std::string message;           // kEarly: the message line
  std::vector<uint32_t> sites;   // kFatal: the possible location codes
  int number = 0;                // kFatal: the error number
  std::vector<int> skipped;      // kSilent: areas (1 to 3) left out of the run
};

// The file an operation serves, and how, for every operation of a
// fault-free trace. `printer` is the printer file's host path.
struct OpRole {
  std::string role;   // CONFIG, REPORT, AREAREPORT, PRINTER, SCREEN, TODAY, DEF, SEARCH, DIR, DLS, SUCC
  std::string phase;  // resolve, open, check, read, eofread, write, seek, fstat, fsync, close, exists, rename, date, last
  int area = 0;       // 1 to 3 for DIR, DLS, SUCC, AREAREPORT of an area
};
std::vector<OpRole> classify(const std::vector<LoggedOp>& trace, const std::string& printer,
                             const std::string& def_dir);

// The outcome the program must give for operation `role`
// failing with host error `err` (0: a short read).
Expected expected_outcome(const OpRole& role, HostOp op, int err, const AreaFacts& facts);

}  // namespace zorvane::testkit

#endif  // ZORVANE_TESTS_SUPPORT_FAULT_BOARD_H_
