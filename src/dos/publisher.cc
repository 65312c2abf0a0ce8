/*
 * Gathers finished files as pending entries and puts them in place in one pass at the end of the
 * run. Reports and history successors are handed over one at a time and wait in two lists;
 * commit() then filters the reports, checks everything, flushes, and places and syncs the reports
 * before the histories. The two placed counts are shared state: place() advances them, and
 * fail_placing() reads them to tell what is done from what is not. Errors during the commit end it
 * by an exception, so later steps do not run.
 */
#include "dos/publisher.h"

#include <cerrno>
#include <set>
#include <utility>

#include "base/run_end.h"
#include "dos/console.h"
#include "dos/host_error.h"
#include "dos/path_resolver.h"
#include "os/host_paths.h"
#include "os/temporaries.h"

namespace zorvane {
namespace {

FileIdentity identity_of(const HostStat& st) { return {st.device, st.inode}; }

// At most this many names in a diagnostic's list of files not put in place.
constexpr size_t kNamesListed = 10;


// With 13 files and `from` 1, this lists the names at indexes 1 to 10 and adds " and 2 more". It
// gives an empty string when `from` is at the end.
std::string names_from(const std::vector<PendingFile>& files, size_t from) {
  std::string names;
  for (size_t i = from; i < files.size() && i < from + kNamesListed; ++i) {
    names += (i > from ? ", " : "") + files[i].name;
  }
  if (files.size() > from + kNamesListed) names += " and " + std::to_string(files.size() - from - kNamesListed) + " more";
  return names;
}

}  // namespace

// The host is asked here, once, whether it can flush whole file systems, so the host to be used
// must be in place before the publisher is made.
Publisher::Publisher(unsigned write_wait_seconds, size_t synced_one_by_one)
    : write_wait_seconds_(write_wait_seconds),
      file_system_syncs_(host().syncs_file_systems()),
      synced_one_by_one_(synced_one_by_one) {}

DosError Publisher::publish(DosFile& file) {
  if (withheld_) {
    file.discard();
    return kDosOk;
  }
  PendingFile pending;
  // Asked once per file, since each call may use up one of the places for files synced by
  // themselves.
  pending.synced = sync_by_itself();
  if (DosError e = file.hand_over(&pending, pending.synced)) return e;
  // The map holds an index into reports_, taken before the push, so a new path gets the slot about
  // to be filled. A repeated path keeps its first slot and thus its turn in the commit.
  auto [at, first] = report_at_.try_emplace(host_path_key(pending.final_path), reports_.size());
  if (first) {
    reports_.push_back(std::move(pending));
  } else {
    reports_[at->second] = std::move(pending);  // the earlier one's temporary is removed
  }
  return kDosOk;
}

DosError Publisher::hold_history(DosFile& successor, const std::string& history_path, FileIdentity read) {
  PendingFile pending;
  pending.synced = sync_by_itself();
  if (DosError e = successor.hand_over(&pending, pending.synced)) return e;
  // The successor was written under a name of its own; from here its target is the history file,
  // which is also the name diagnostics show.
  pending.final_path = history_path;
  pending.name = shown_host_path(history_path);
  pending.history = true;
  pending.history_identity = read;
  histories_.push_back(std::move(pending));
  return kDosOk;
}

// Both containers are emptied together because the map's indexes mean nothing without the list.
// Histories stay held and are still committed.
void Publisher::withhold() {
  withheld_ = true;
  reports_.clear();
  report_at_.clear();
}

void Publisher::check_all() {
  std::set<std::string> folders_checked;
  auto check = [&](PendingFile& p) {
    // An entry with no temporary has nothing of its own on disk to compare, so both the file and
    // folder checks are skipped.
    if (!p.temporary.empty()) {
      HostStat st;
      int e = host().lstat(p.temporary, &st);
      if (e != 0 || !st.is_regular || identity_of(st) != p.temporary_identity) {
        // Whatever bears its name now is another's: never removed for it.
        // One that could not be looked at (EACCES, EIO) is still the run's,
        // and is removed as the run ends.
        const std::string temporary = p.temporary;
        if (e == 0 || e == ENOENT) p.placed();
        fatal(kDosAccessDenied, Site::kCommitCheck,
              p.name + ": its new version " + shown_host_path(temporary) +
                  (e != 0 ? " is gone (" + host().error_text(e) + ")" : " was replaced by another file") +
                  "; no file was put in place");
      }
      // Each folder path is looked at once, however many files go into it. stat follows links, so
      // a folder reached through a link passes as long as it leads to the same directory.
      if (folders_checked.insert(p.folder).second) {
        HostStat folder;
        e = host().stat(p.folder, &folder);
        if (e != 0 || identity_of(folder) != p.folder_identity) {
          fatal(kDosAccessDenied, Site::kCommitCheck,
                "the folder " + shown_host_path(p.folder) + " is no longer the one the run wrote " + p.name + " in" +
                    (e != 0 ? " (" + host().error_text(e) + ")" : " (another folder or a link took its place)") +
                    "; no file was put in place");
        }
      }
    }
    if (p.history) {
      HostStat st;
      int e = host().lstat(p.final_path, &st);
      // A link the run followed to read the history: what it names counts.
      if (e == 0 && st.is_symlink) e = host().stat(p.final_path, &st);
      if (e != 0 && e != ENOENT) fatal(dos_error(e), Site::kCommitCheck, p.name + ": " + host().error_text(e));
      // {0, 0} stands for "no history was read". Then ENOENT is the expected answer and passes
      // both tests below; with a real identity, ENOENT means the file was removed.
      const bool none_read = p.history_identity == FileIdentity{0, 0};
      if (none_read && e == 0) {
        fatal(kDosAccessDenied, Site::kCommitCheck,
              p.name + ": a history file has come since the run found none (another process made it); no file "
                       "was put in place");
      }
      if (!none_read && (e != 0 || identity_of(st) != p.history_identity)) {
        fatal(kDosAccessDenied, Site::kCommitCheck,
              p.name + ": no longer the history file the run read (another process " +
                  (e != 0 ? "removed it" : "put another file in its place") + "); no file was put in place");
      }
    }
  };
  for (PendingFile& p : reports_) check(p);
  for (PendingFile& p : histories_) check(p);
}

// The count is compared before it is raised: with a limit of 1, the first file sees 0 < 1 and is
// synced by itself, the second sees 1 < 1 and waits for the flush.
bool Publisher::sync_by_itself() {
  // Where no file system can be synced at once, every file is synced by itself.
  return !file_system_syncs_ || handed_over_++ < synced_one_by_one_;
}

void Publisher::sync_new_files() {
  std::set<uint64_t> devices;
  auto sync = [&](const PendingFile& p) {
    // The device is recorded last, only for a file that still needs a flush. Recorded earlier, a
    // file already synced would claim its device and a later unsynced one there would be missed.
    if (p.temporary.empty() || p.synced || !devices.insert(p.temporary_identity.first).second) return;
    if (int e = host().sync_file_system(p.folder)) {
      fatal(dos_error(e, true), Site::kCommitSync,
            "the new files on the file system of " + shown_host_path(p.folder) + ": " + host().error_text(e) +
                "; no file was put in place");
    }
  };
  for (const PendingFile& p : reports_) sync(p);
  for (const PendingFile& p : histories_) sync(p);
}

void Publisher::fail_placing(const PendingFile& at, const std::string& why) const {
  std::string what = at.name + ": " + why + "; put in place: " + std::to_string(reports_placed_) + " of " +
                     std::to_string(reports_.size()) + " report files, " + std::to_string(histories_placed_) +
                     " of " + std::to_string(histories_.size()) + " history files";
  // Files are placed in list order and the first failure stops the run, so the count placed is
  // also the index of the first file not placed. With 1 of 2 reports done, the list starts at
  // index 1.
  std::string not_placed = names_from(reports_, reports_placed_);
  const std::string histories = names_from(histories_, histories_placed_);
  if (!histories.empty()) not_placed += (not_placed.empty() ? "" : ", ") + histories;
  if (!not_placed.empty()) what += "; not put in place: " + not_placed;
  fatal(placing_error_, Site::kCommitPlace, what);
}

// `done` points at the member count, so fail_placing() sees the progress made so far in the middle
// of the loop.
void Publisher::place(std::vector<PendingFile>& files, size_t* done) {
  const unsigned wait_ms = write_wait_seconds_ * 1000;
  for (PendingFile& p : files) {
    int e = 0;
    if (p.fd >= 0) {
      // Held in memory: written through the descriptor opened when it was made.
      if (p.regular) e = host().seek(p.fd, 0);
      if (e == 0) e = host().write_waiting(p.fd, p.bytes.data(), p.bytes.size(), wait_ms);
      // Cutting comes after writing: 3 new bytes over a longer old file leave its tail behind
      // until the length is set to 3. A target that is not a regular file is neither rewound nor
      // cut.
      if (e == 0 && p.regular) e = host().truncate(p.fd, p.bytes.size());
      // Closed even when the write failed, and the descriptor is set to -1 so the entry no longer
      // refers to a closed one. An earlier error is kept over the one from closing.
      int ce = host().close(std::exchange(p.fd, -1));
      if (e == 0) e = ce;
      if (e == ETIMEDOUT) {
        placing_error_ = kDosDiskFull;
        fail_placing(p, "its reader took no bytes for " + std::to_string(write_wait_seconds_) +
                            " s (ZORVANE_LOCK_WAIT)");
      }
    } else {
      e = host().rename(p.temporary, p.final_path);
      if (e == 0) {
        p.placed();
        // Counted before the look below, so if only that look fails the report still lists the
        // file as in place. The count is taken back when the file found there is removed.
        ++*done;
        // Another process may have put a link or a file of its own in the
        // temporary's place after the check: what now bears the name must be
        // the run's file, or it is removed again.
        HostStat st;
        e = host().lstat(p.final_path, &st);
        if (e == 0 && (!st.is_regular || identity_of(st) != p.temporary_identity)) {
          host().unlink(p.final_path);
          --*done;
          placing_error_ = kDosAccessDenied;
          fail_placing(p, "another process put a link or a file in the place of its new version as it was renamed; "
                          "what it put there was removed");
        }
        if (e != 0) {
          placing_error_ = dos_error(e, true);
          fail_placing(p, host().error_text(e) + " (looking at it once renamed)");
        }
        continue;
      }
    }
    if (e != 0) {
      placing_error_ = dos_error(e, true);
      fail_placing(p, host().error_text(e));
    }
    // Reached by files written through a descriptor; renamed ones were counted above and skipped
    // this.
    ++*done;
  }
}

void Publisher::sync_placed(const std::vector<PendingFile>& files) {
  std::set<std::string> folders;
  for (const PendingFile& p : files) {
    if (!p.folder.empty()) folders.insert(p.folder);  // one written in place renamed nothing
  }
  // The limit applies to distinct folders here, not files. Three files in one folder with a limit
  // of 1 give one folder sync; with a limit of 0, one flush per device.
  const bool each_folder = !file_system_syncs_ || folders.size() <= synced_one_by_one_;
  // The set first counted the folders; emptied, it now records those already synced.
  folders.clear();
  std::set<uint64_t> devices;
  for (const PendingFile& p : files) {
    if (p.folder.empty()) continue;
    int e = 0;
    if (!each_folder) {
      if (devices.insert(p.folder_identity.first).second) e = host().sync_file_system(p.folder);
    } else if (folders.insert(p.folder).second) {
      e = host().sync_folder(p.folder);
    }
    if (e != 0) {
      placing_error_ = dos_error(e, true);
      fail_placing(p, "making the renames in " + shown_host_path(p.folder) + " reach the disk: " +
                          host().error_text(e));
    }
  }
}

void Publisher::leave_out_run_files(const std::string& prog, const BoardFiles& board_files) {
  std::set<std::string> histories;
  // Histories are matched by path, since the file may not exist yet and so have no identity to
  // compare. Both sides go through the same conversion, so equal paths give equal keys.
  for (const PendingFile& p : histories_) histories.insert(host_path_key(shown_host_path(p.final_path)));
  std::vector<PendingFile> kept;
  for (PendingFile& p : reports_) {
    std::string why;
    if (board_files.holds(p.target_identity)) {
      why = "is one of the board's own files, read after the report was written";
    } else if (histories.count(host_path_key(shown_host_path(p.final_path))) > 0) {
      why = "is also the run's history file";
    }
    if (why.empty()) {
      kept.push_back(std::move(p));
    } else {
      write_diagnostic(prog, Severity::kWarning, "no report file written: " + p.name + " " + why);
    }
  }
  reports_ = std::move(kept);  // those left out are let go of: their temporaries removed
}

void Publisher::commit(const std::string& prog, const BoardFiles& board_files) {
  // Done before the checks, so a report left out can't fail the commit and isn't counted in its
  // totals.
  leave_out_run_files(prog, board_files);
  hold_signals();
  try {
    check_all();
    // New contents must reach the disk before any rename; otherwise a crash could leave a final
    // name on a file whose bytes were lost.
    sync_new_files();
    // The report files first: a run cut short inside can at worst count a
    // period twice (its bulletins new, its histories old), never lose one.
    place(reports_, &reports_placed_);
    sync_placed(reports_);
    place(histories_, &histories_placed_);
    sync_placed(histories_);
  } catch (...) {
    // Signals are released on the failure path too, and the code returned is dropped: the error
    // already under way decides how the run ends.
    release_signals();
    throw;
  }
  const int signal_code = release_signals();
  reports_.clear();
  report_at_.clear();
  histories_.clear();
  // Zero means no signal came. Otherwise the run ends here, after the lists are emptied, with all
  // files already placed and synced.
  if (signal_code != 0) {
    write_diagnostic(prog, Severity::kError,
                     "the run was told to stop while its files were put in place; every file was put in place first");
    end_with(signal_code);
  }
}

}  // namespace zorvane
