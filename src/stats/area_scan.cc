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
  bool NO_LAST = true;    // no old history file could be opened
  std::string unreadable; // why one that is there could not be opened ("" when it is missing or was opened)
  std::string LAST_TIME;  // its date, MM-DD-YY, for the report's title ("" without one)
  DosFile successor;
};

// Whether the area is one the run scans: named by -l= (when names were
// given), and not scanned already under the same key.
bool select_area(ScanState& S, const std::string& PATH, const std::string& NAME) {
  if (S.NAME_COUNT > 0) {
    bool FOUND = false;
    for (size_t I = 0; I < S.NAME_COUNT && I < K_NAME_MAX; ++I) {
      if (S.NAME_LIST[I] == NAME) FOUND = S.NAME_USED[I] = true;
    }
    if (!FOUND) return false;
  }
  return S.DIR_KEYS.insert(text(PATH + NAME)).second;
}

void warn(const ScanState& S, const std::string& text) { write_diagnostic(S.PROG_NAME, Severity::kWarning, text); }

// Locks the area's .DIR against another history run, from before its
// history file is read until its successor has replaced it; a run that
// meets the lock waits for it (a while), and says so.
void lock_area(ScanState& S, DirReader& dir, FileLock& lock) {
  bool unsupported = false;
  DosError e = lock_file(dir.file, 0, &lock, &unsupported);
  if (!e) {
    if (unsupported) warn(S, "area " + S.AREA_NAME + ": " + dir.file.dos_name() + " cannot be locked here; going on unlocked");
    return;
  }
  if (e != kDosAccessDenied) fatal(e, Site::kHistoryLock, dir.file.failure());
  warn(S, "area " + S.AREA_NAME + ": another history run holds " + dir.file.dos_name() + "; waiting up to " +
              std::to_string(S.LOCK_WAIT) + " s (ZORVANE_LOCK_WAIT)");
  e = lock_file(dir.file, S.LOCK_WAIT, &lock, &unsupported);
  if (e && e != kDosAccessDenied) fatal(e, Site::kHistoryLock, dir.file.failure());
  if (e) {
    fatal(kDosAccessDenied, Site::kHistoryLock,
          dir.file.dos_name() + " (" + shown_host_path(dir.file.host_path()) + "): still held by another run after " +
              std::to_string(S.LOCK_WAIT) + " s");
  }
}

// Opens the old history file, if any, and creates its successor.
void set_up_history(ScanState& S, const std::string& AREA, AreaHistory& h) {
  h.history_name = AREA + ".DLS";
  h.successor_name = AREA + ".$$$";
  h.last.index = &S.HISTORY_INDEX;
  DosError open = h.last.file.open_read(h.history_name);
  h.NO_LAST = static_cast<bool>(open);
  if (open && open != kDosFileNotFound) {
    h.unreadable = h.last.file.failure();
    warn(S, "area " + S.AREA_NAME + ": history file " + h.unreadable +
                "; it is kept, and the area's history cannot be rewritten");
  }
  if (!h.NO_LAST) {
    S.BOARD_FILES.insert(h.last.file.identity());
    HostDate d;
    if (DosError e = h.last.file.date(&d)) fatal(e, Site::kHistoryDate, h.last.file.failure());
    h.LAST_TIME = mm_dd_yy(d.month, d.day, d.year);
  }
  if (DosError e = h.successor.create_new(h.successor_name, true, &S.DIR_LISTINGS)) fatal(e, Site::kSuccessorCreate, h.successor.failure());
  note_temporary(shown_host_path(h.successor.host_path()));
}

// Reads every entry of the directory file after its header, works out its
// count (less its saved counter in history mode, where each entry's record
// also goes to the successor) and offers it to the tables in use.
void scan_entries(ScanState& S, DirReader& dir, AreaHistory* history, REPORT_TYPE& LOCAL_REPORT) {
  DIR_TYPE NEW_RECORD;
  if (DosError e = dir_read_record(dir, &NEW_RECORD)) fatal(e, Site::kDirHeaderRead, dir.file.failure());
  if (history != nullptr && !history->NO_LAST) prepare_lookups(history->last, dir, S.HISTORY_INDEXED_ALWAYS);
  for (;;) {
    bool end = false;
    if (DosError e = dir_at_end(dir, &end)) fatal(e, Site::kDirEndTest, dir.file.failure());
    if (end) break;
    // The entry is taken in place; its texts are decoded only when it may
    // rank, which on a big board is a few entries in a thousand.
    const uint8_t* rec = nullptr;
    if (DosError e = dir_read_view(dir, &rec)) fatal(e, Site::kDirEntryRead, dir.file.failure());
    if (rec[dir_offset::ACTIVE] == 0) continue;
    INT3 TIMES = int3_from_u24(get_u24(rec + dir_offset::TIMES));

    if (history != nullptr) {
      // Saved before the subtraction: the counter as read.
      const SaveWords LAST_REC = save_words(rec + dir_offset::NAME, static_cast<uint32_t>(INT3_TO_LONGINT(TIMES)));
      uint8_t* out = nullptr;
      if (DosError e = history->successor.write_space(SAVE_RECORD_SIZE, &out)) fatal(e, Site::kSuccessorWrite, history->successor.failure());
      put_save_words(LAST_REC, out);
      INT3 saved;
      if (!history->NO_LAST && look_up(history->last, LAST_REC, &saved)) SUB_INT3(TIMES, saved);
    }

    const bool to_global = S.GEN_GLOBAL && may_rank(S.GLOBAL_REPORT, S.COUNT, TIMES);
    const bool to_local = !S.GLOBAL && may_rank(LOCAL_REPORT, S.COUNT, TIMES);
    if (!to_global && !to_local) continue;
    decode_dir_entry(rec, &NEW_RECORD);
    NEW_RECORD.TIMES = TIMES;
    if (to_global) {
      ADD_TO_REPORT(S.GLOBAL_REPORT, S.COUNT, NEW_RECORD.NAME.view(), NEW_RECORD.DESCRIP.view(),
                    NEW_RECORD.TIMES, NEW_RECORD.OFFLINE, NEW_RECORD.DATE, NEW_RECORD.LEN);
    }
    if (to_local) {
      ADD_TO_REPORT(LOCAL_REPORT, S.COUNT, NEW_RECORD.NAME.view(), NEW_RECORD.DESCRIP.view(),
                    NEW_RECORD.TIMES, NEW_RECORD.OFFLINE, NEW_RECORD.DATE, NEW_RECORD.LEN);
    }
  }
}

// The successor reaches the disk whole, and is closed, before it replaces
// the history file in one rename, so the area always has one whole history file.
void replace_history(ScanState& S, AreaHistory& h) {
  if (DosError e = h.successor.sync()) fatal(e, Site::kSuccessorFlush, h.successor.failure());
  if (DosError e = h.successor.close()) fatal(e, Site::kSuccessorClose, h.successor.failure());
  if (!h.NO_LAST) {
    if (DosError e = h.last.file.close()) fatal(e, Site::kHistoryClose, h.last.file.failure());
    if (h.last.built && h.last.stop) {
      // Its unread end was never reached: the run goes on without it.
      warn(S, "area " + S.AREA_NAME + ": history file " + h.last.stop_reason +
                  "; the records before it were used");
    }
  } else if (dos_exists(h.history_name, &S.DIR_LISTINGS)) {
    // A history file that could not be opened is kept, never replaced.
    fatal(kDosAccessDenied, Site::kHistoryReplace,
          (h.unreadable.empty() ? h.history_name : h.unreadable) + "; it is kept, not replaced");
  }
  std::string why;
  const std::string successor_path = h.successor.host_path();
  std::pair<uint64_t, uint64_t> renamed;
  if (DosError e = dos_rename_over(h.successor_name, h.history_name, &why, &S.DIR_LISTINGS, &renamed)) {
    fatal(e, Site::kHistoryReplace, why);
  }
  // The new history file is the board's own in place of the old one, whose
  // number the file system may give to a file made later in the run.
  if (!h.NO_LAST) S.BOARD_FILES.erase(h.last.file.identity());
  S.BOARD_FILES.insert(renamed);
  forget_temporary(shown_host_path(successor_path));
}

}  // namespace

void DO_DIR(ScanState& S, std::string PATH, const std::string& NAME, const std::string& DESC) {
  PATH = FIX_PATH(text(PATH));
  if (!select_area(S, PATH, NAME)) return;

  S.AREA_NAME = NAME;
  // An area whose directory file is not there, is not a file or may not be
  // read is passed over; a failure of the system itself ends the run.
  DirReader dir;
  if (DosError e = dir_open(dir, PATH + NAME + ".DIR")) {
    if (e != kDosFileNotFound && e != kDosPathNotFound && e != kDosAccessDenied) {
      fatal(e, Site::kDirOpen, dir.file.failure());
    }
    warn(S, "area " + NAME + " skipped: cannot open its directory file " + dir.file.failure());
    S.AREA_NAME.clear();
    return;
  }

  S.BOARD_FILES.insert(dir.file.identity());
  if (!S.DIR_FILES.insert(dir.file.identity()).second) {
    warn(S, "area " + NAME + " skipped: its directory file " + dir.file.dos_name() + " (" +
                shown_host_path(dir.file.host_path()) + ") was scanned already under another spelling");
    dir_close(dir);
    S.AREA_NAME.clear();
    return;
  }

  AreaHistory history;
  const bool history_mode = !S.ALL_TIME;
  FileLock lock;
  if (history_mode) {
    lock_area(S, dir, lock);
    set_up_history(S, PATH + NAME, history);
  }

  REPORT_TYPE LOCAL_REPORT;
  scan_entries(S, dir, history_mode ? &history : nullptr, LOCAL_REPORT);
  if (DosError e = dir_close(dir)) fatal(e, Site::kDirClose, dir.file.failure());

  if (history_mode) {
    replace_history(S, history);
    unlock_file(lock);
  }

  if (!S.GLOBAL) OUTPUT_REPORT(S, LOCAL_REPORT, NAME, history.LAST_TIME, DESC);
  S.AREA_NAME.clear();
}

}  // namespace zorvane
