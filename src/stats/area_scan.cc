#include "stats/area_scan.h"

#include <cstdint>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "base/counters.h"
#include "base/dates.h"
#include "base/run_end.h"
#include "base/text_helpers.h"
#include "dos/console.h"
#include "os/temporaries.h"
#include "dos/dos_file.h"
#include "dos/path_resolver.h"
#include "report/report_layout.h"
#include "stats/dir_file.h"
#include "stats/history.h"
#include "stats/history_lookup.h"
#include "stats/ranking.h"

namespace zorvane {
namespace {

// The files of one area's history mode: the old history file (NAME.DLS),
// when there is one, and its successor (NAME.$$$).
struct AreaHistory {
  std::string history_name;
  std::string successor_name;
  HistoryLookup last;
  bool no_last = true;    // no old history file could be opened
  std::string unreadable; // why one that is there could not be opened ("" when it is missing or was opened)
  std::string last_time;  // its date, MM-DD-YY, for the report's title ("" without one)
  DosFile successor;
};

// Whether the area is one the run scans: named by -l= (when names were
// given), and not scanned already under the same key.
bool select_area(ScanState& s, const std::string& path, const std::string& name) {
  if (s.name_count > 0) {
    bool found = false;
    for (size_t i = 0; i < s.name_count && i < kNameMax; ++i) {
      if (s.name_list[i] == name) found = s.name_used[i] = true;
    }
    if (!found) return false;
  }
  return s.dir_keys.insert(cut_to_255(path + name)).second;
}

void warn(const ScanState& s, const std::string& text) { write_diagnostic(s.prog_name, Severity::kWarning, text); }

// Locks the area's .DIR against another history run, from before its
// history file is read until its successor has replaced it; a run that
// meets the lock waits for it (a while), and says so.
void lock_area(ScanState& s, DirReader& dir, FileLock& lock) {
  bool unsupported = false;
  DosError e = lock_file(dir.file, 0, &lock, &unsupported);
  if (!e) {
    if (unsupported) warn(s, "area " + s.area_name + ": " + dir.file.dos_name() + " cannot be locked here; going on unlocked");
    return;
  }
  if (e != kDosAccessDenied) fatal(e, Site::kHistoryLock, dir.file.failure());
  warn(s, "area " + s.area_name + ": another history run holds " + dir.file.dos_name() + "; waiting up to " +
              std::to_string(s.lock_wait) + " s (ZORVANE_LOCK_WAIT)");
  e = lock_file(dir.file, s.lock_wait, &lock, &unsupported);
  if (e && e != kDosAccessDenied) fatal(e, Site::kHistoryLock, dir.file.failure());
  if (e) {
    fatal(kDosAccessDenied, Site::kHistoryLock,
          dir.file.dos_name() + " (" + shown_host_path(dir.file.host_path()) + "): still held by another run after " +
              std::to_string(s.lock_wait) + " s");
  }
}

// Opens the old history file, if any, and creates its successor.
void set_up_history(ScanState& s, const std::string& area, AreaHistory& h) {
  h.history_name = area + ".DLS";
  h.successor_name = area + ".$$$";
  h.last.index = &s.history_index;
  DosError open = h.last.file.open_read(h.history_name);
  h.no_last = static_cast<bool>(open);
  if (open && open != kDosFileNotFound) {
    h.unreadable = h.last.file.failure();
    warn(s, "area " + s.area_name + ": history file " + h.unreadable +
                "; it is kept, and the area's history cannot be rewritten");
  }
  if (!h.no_last) {
    s.board_files.insert(h.last.file.identity());
    HostDate d;
    if (DosError e = h.last.file.date(&d)) fatal(e, Site::kHistoryDate, h.last.file.failure());
    h.last_time = mm_dd_yy(d.month, d.day, d.year);
  }
  if (DosError e = h.successor.create_new(h.successor_name, true, &s.dir_listings)) fatal(e, Site::kSuccessorCreate, h.successor.failure());
  note_temporary(shown_host_path(h.successor.host_path()));
}

// Reads every entry of the directory file after its header, works out its
// count (less its saved counter in history mode, where each entry's record
// also goes to the successor) and offers it to the tables in use.
void scan_entries(ScanState& s, DirReader& dir, AreaHistory* history, RankingTable& local_report) {
  DirEntry new_record;
  if (DosError e = dir_read_record(dir, &new_record)) fatal(e, Site::kDirHeaderRead, dir.file.failure());
  if (history != nullptr && !history->no_last) prepare_lookups(history->last, dir, s.history_indexed_always);
  for (;;) {
    bool end = false;
    if (DosError e = dir_at_end(dir, &end)) fatal(e, Site::kDirEndTest, dir.file.failure());
    if (end) break;
    // The entry is taken in place; its texts are decoded only when it may
    // rank, which on a big board is a few entries in a thousand.
    const uint8_t* rec = nullptr;
    if (DosError e = dir_read_view(dir, &rec)) fatal(e, Site::kDirEntryRead, dir.file.failure());
    if (rec[dir_offset::kActive] == 0) continue;
    Int3 times = int3_from_u24(get_u24(rec + dir_offset::kTimes));

    if (history != nullptr) {
      // Saved before the subtraction: the counter as read.
      const SaveWords last_rec = save_words(rec + dir_offset::kName, static_cast<uint32_t>(int3_value(times)));
      uint8_t* out = nullptr;
      if (DosError e = history->successor.write_space(kSaveRecordSize, &out)) fatal(e, Site::kSuccessorWrite, history->successor.failure());
      put_save_words(last_rec, out);
      Int3 saved;
      if (!history->no_last && look_up(history->last, last_rec, &saved)) sub_int3(times, saved);
    }

    const bool to_global = s.gen_global && may_rank(s.global_report, s.count, times);
    const bool to_local = !s.global_only && may_rank(local_report, s.count, times);
    if (!to_global && !to_local) continue;
    decode_dir_entry(rec, &new_record);
    new_record.times = times;
    if (to_global) {
      add_to_report(s.global_report, s.count, new_record.name.view(), new_record.descrip.view(),
                    new_record.times, new_record.offline, new_record.date, new_record.len);
    }
    if (to_local) {
      add_to_report(local_report, s.count, new_record.name.view(), new_record.descrip.view(),
                    new_record.times, new_record.offline, new_record.date, new_record.len);
    }
  }
}

// The successor reaches the disk whole, and is closed, before it replaces
// the history file in one rename, so the area always has one whole history file.
void replace_history(ScanState& s, AreaHistory& h) {
  if (DosError e = h.successor.sync()) fatal(e, Site::kSuccessorFlush, h.successor.failure());
  if (DosError e = h.successor.close()) fatal(e, Site::kSuccessorClose, h.successor.failure());
  if (!h.no_last) {
    if (DosError e = h.last.file.close()) fatal(e, Site::kHistoryClose, h.last.file.failure());
    if (h.last.built && h.last.stop) {
      // Its unread end was never reached: the run goes on without it.
      warn(s, "area " + s.area_name + ": history file " + h.last.stop_reason +
                  "; the records before it were used");
    }
  } else if (dos_exists(h.history_name, &s.dir_listings)) {
    // A history file that could not be opened is kept, never replaced.
    fatal(kDosAccessDenied, Site::kHistoryReplace,
          (h.unreadable.empty() ? h.history_name : h.unreadable) + "; it is kept, not replaced");
  }
  std::string why;
  const std::string successor_path = h.successor.host_path();
  std::pair<uint64_t, uint64_t> renamed;
  if (DosError e = dos_rename_over(h.successor_name, h.history_name, &why, &s.dir_listings, &renamed)) {
    fatal(e, Site::kHistoryReplace, why);
  }
  // The new history file is the board's own in place of the old one, whose
  // number the file system may give to a file made later in the run.
  if (!h.no_last) s.board_files.erase(h.last.file.identity());
  s.board_files.insert(renamed);
  forget_temporary(shown_host_path(successor_path));
}

}  // namespace

void do_dir(ScanState& s, std::string path, const std::string& name, const std::string& desc) {
  path = fix_path(cut_to_255(path));
  if (!select_area(s, path, name)) return;

  s.area_name = name;
  // An area whose directory file is not there, is not a file or may not be
  // read is passed over; a failure of the system itself ends the run.
  DirReader dir;
  if (DosError e = dir_open(dir, path + name + ".DIR")) {
    if (e != kDosFileNotFound && e != kDosPathNotFound && e != kDosAccessDenied) {
      fatal(e, Site::kDirOpen, dir.file.failure());
    }
    warn(s, "area " + name + " skipped: cannot open its directory file " + dir.file.failure());
    s.area_name.clear();
    return;
  }

  s.board_files.insert(dir.file.identity());
  if (!s.dir_files.insert(dir.file.identity()).second) {
    warn(s, "area " + name + " skipped: its directory file " + dir.file.dos_name() + " (" +
                shown_host_path(dir.file.host_path()) + ") was scanned already under another spelling");
    dir_close(dir);
    s.area_name.clear();
    return;
  }

  AreaHistory history;
  const bool history_mode = !s.all_time;
  FileLock lock;
  if (history_mode) {
    lock_area(s, dir, lock);
    set_up_history(s, path + name, history);
  }

  RankingTable local_report;
  scan_entries(s, dir, history_mode ? &history : nullptr, local_report);
  if (DosError e = dir_close(dir)) fatal(e, Site::kDirClose, dir.file.failure());

  if (history_mode) {
    replace_history(s, history);
    unlock_file(lock);
  }

  if (!s.global_only) output_report(s, local_report, name, history.last_time, desc);
  s.area_name.clear();
}

}  // namespace zorvane
