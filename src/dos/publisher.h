// Puts the files a run writes whole in place, all together at its end. The
// run owns one; sinks hand it each finished report file, the scan each
// history successor, and nothing is renamed before commit(): a run that
// ends any other way (a fatal line, an early end, a signal) removes every
// temporary and leaves every report and history file as it was.
#ifndef ZORVANE_DOS_PUBLISHER_H_
#define ZORVANE_DOS_PUBLISHER_H_

#include <map>
#include <string>
#include <vector>

#include "base/board_files.h"
#include "base/dos_error.h"
#include "dos/dos_file.h"
#include "dos/pending_file.h"

namespace zorvane {

class Publisher {
 public:
  // Up to this many files (or folders), each is synced by itself: a flush of
  // the whole file system also waits for every other process's writes,
  // which costs more than a few syncs; beyond it, one flush costs far less
  // than a sync a file (a board of thousands of areas).
  static constexpr size_t kSyncedOneByOne = 64;

  // `write_wait_seconds`: how long a write to a FIFO held in memory may
  // wait for its reader at the end (ZORVANE_LOCK_WAIT); `synced_one_by_one`:
  // see kSyncedOneByOne.
  explicit Publisher(unsigned write_wait_seconds = 60, size_t synced_one_by_one = kSyncedOneByOne);

  // A file made by DosFile::create_whole, written to its end: closed and
  // held to be put in place by commit(), or, once withheld, closed and
  // removed. A later report file for the same name replaces the earlier one
  // (its temporary removed). Returns kDosOk or the DOS error (file.failure()
  // says what failed).
  DosError publish(DosFile& file);
  // A history successor (DosFile::create_new, temporary), written to its
  // end: closed and held to replace the history file at `history_path` (a
  // host path) by commit(). The history file must then still be the one the
  // run read, `read` ({0, 0}: there was none, and none may have come).
  DosError hold_history(DosFile& successor, const std::string& history_path, FileIdentity read);
  // From now on every report file handed over is removed instead, and those
  // held are let go of: yesterday's stay.
  void withhold();
  bool withheld() const { return withheld_; }

  // Puts everything in place: first checks that each temporary, its folder
  // and each history file are still the ones the run made or read (else
  // error 5, nothing put in place); makes the new files reach the disk;
  // then renames the report files (and writes those held in memory), then
  // the history files, making each group's renames durable. A signal that
  // comes meanwhile is acted on after it (exit 128 + its number). A failure
  // ends the run at a fatal site of its own, saying what was put in place
  // and what was not. `prog` names the program in diagnostics.
  // A report file that would replace one of `board_files` (a board file
  // read after the report was written, or a history file to come) is left
  // out, with a warning.
  void commit(const std::string& prog, const BoardFiles& board_files);
  void commit(const std::string& prog) { commit(prog, BoardFiles()); }

 private:
  void leave_out_run_files(const std::string& prog, const BoardFiles& board_files);
  void check_all();
  // Whether the next file handed over is synced by itself (else by a flush
  // of its file system at the commit).
  bool sync_by_itself();
  void sync_new_files();
  // Renames or writes each of `files`; `done` counts those put in place.
  void place(std::vector<PendingFile>& files, size_t* done);
  void sync_placed(const std::vector<PendingFile>& files);
  [[noreturn]] void fail_placing(const PendingFile& at, const std::string& why) const;

  unsigned write_wait_seconds_;
  bool withheld_ = false;
  bool file_system_syncs_ = false;
  size_t synced_one_by_one_;
  size_t handed_over_ = 0;
  std::vector<PendingFile> reports_;
  std::map<std::string, size_t> report_at_;  // a report's final path (as the host compares them) -> its place
  std::vector<PendingFile> histories_;
  size_t reports_placed_ = 0;
  size_t histories_placed_ = 0;
  DosError placing_error_ = kDosDiskFull;  // the error fail_placing() ends with
};

}  // namespace zorvane

#endif  // ZORVANE_DOS_PUBLISHER_H_
