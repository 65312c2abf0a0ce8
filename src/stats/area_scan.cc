#include "stats/area_scan.h"

#include <cstdint>
#include <string>

#include "driver/bytes.h"
#include "driver/records.h"
#include "driver/run_state.h"
#include "driver/text_helpers.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/run_end.h"
#include "report/report_layout.h"
#include "stats/counters.h"
#include "stats/dir_file.h"
#include "stats/history.h"
#include "stats/history_index.h"
#include "stats/ranking.h"

namespace zorvane {
namespace {

// One index for the whole run, refilled for each area, so that its storage
// is allocated once and not per area or per entry.
HistoryIndex& history_index() {
  static HistoryIndex index;
  return index;
}

// The old history file of the area being scanned and how far the index
// covers it. The index is built at the first lookup, where a front-to-back
// read of the file would first take a record.
struct HistoryLookup {
  DosFile file;
  bool built = false;
  uint64_t indexed = 0;  // records [0, indexed) are in the index
  int stop = 0;          // DOS error reading record `indexed` (100: an incomplete record)
  bool more = false;     // the index is full and records may follow
};

// Reads the next record. False at a clean end of the file or on a failure
// (*err set); an incomplete record is error 100.
bool read_save_record(DosFile& f, uint8_t* rec, int* err) {
  size_t got = 0;
  *err = dos_read_some(f, rec, SAVE_RECORD_SIZE, &got);
  if (*err != 0 || got == 0) return false;
  if (got < SAVE_RECORD_SIZE) {
    *err = kDosReadPastEnd;
    return false;
  }
  return true;
}

void build_index(HistoryLookup& h) {
  HistoryIndex& index = history_index();
  h.built = true;
  uint64_t size = 0;
  if (int e = dos_size(h.file, &size)) fatal(e, Site::kHistorySize);
  index.clear(static_cast<size_t>(size / SAVE_RECORD_SIZE));
  if (int e = dos_seek(h.file, 0)) fatal(e, Site::kHistoryRewind);
  // The records are indexed a block at a time, in place.
  for (;;) {
    const uint8_t* recs = nullptr;
    size_t bytes = 0;
    // A failure is kept, not raised: the lookups that reach this record fail.
    h.stop = dos_read_units(h.file, SAVE_RECORD_SIZE, &recs, &bytes);
    if (h.stop != 0 || bytes == 0) return;
    const size_t count = bytes / SAVE_RECORD_SIZE;
    const size_t taken = index.add_records(recs, count);
    h.indexed += taken;
    if (taken < count || index.full()) {
      h.more = true;
      return;
    }
  }
}

// The counter of the first record in file order with the name of the
// entry whose successor record is LAST_REC.
bool look_up(HistoryLookup& h, SaveWords LAST_REC, INT3* dls) {
  if (!h.built) build_index(h);
  if (history_index().find_words(LAST_REC, dls)) return true;
  if (h.stop != 0) fatal(h.stop, Site::kHistoryRead);
  if (!h.more) return false;
  // Beyond the index: read on from the first record it does not hold.
  if (int e = dos_seek(h.file, h.indexed * SAVE_RECORD_SIZE)) fatal(e, Site::kHistoryRewind);
  uint8_t rec[SAVE_RECORD_SIZE];
  int e = 0;
  while (read_save_record(h.file, rec, &e)) {
    if (same_name(save_words(rec + save_offset::NAME, 0), LAST_REC)) {
      *dls = int3_from_u24(get_u24(rec + save_offset::DLS));
      return true;
    }
  }
  if (e != 0) fatal(e, Site::kHistoryRead);
  return false;
}

// MM-DD-YY from month, day and the year modulo 100.
std::string history_date(const HostDate& d) {
  std::string s = "00-00-00";
  auto put = [&s](size_t at, int v) {
    v = ((v % 100) + 100) % 100;
    s[at] = static_cast<char>('0' + v / 10);
    s[at + 1] = static_cast<char>('0' + v % 10);
  };
  put(0, d.month);
  put(3, d.day);
  put(6, d.year);
  return s;
}

}  // namespace

void DO_DIR(std::string PATH, const std::string& NAME, const std::string& DESC) {
  std::string LAST_TIME;

  if (RUN.NAME_COUNT > 0) {
    bool FOUND = false;
    for (size_t I = 0; I < RUN.NAME_COUNT && I < K_NAME_MAX; ++I) {
      if (RUN.NAME_LIST[I] == NAME) FOUND = true;
    }
    if (!FOUND) return;
  }

  PATH = FIX_PATH(text(PATH));

  // Duplicate guard: every key of the run is remembered.
  std::string key = text(PATH + NAME);
  if (!RUN.DIR_KEYS.insert(key).second) return;
  RUN.DIR_LIST.push_back(key);
  ++RUN.DIR_COUNT;

  DirReader dir;
  if (dir_open(dir, PATH + NAME + ".DIR") != 0) return;

  const bool history = !RUN.ALL_TIME;
  const std::string history_name = PATH + NAME + ".DLS";
  const std::string successor_name = PATH + NAME + ".$$$";
  HistoryLookup last;
  bool NO_LAST = true;
  DosFile successor;
  if (history) {
    NO_LAST = dos_open_read(history_name, &last.file) != 0;
    if (!NO_LAST) {
      HostDate d;
      if (int e = dos_date(last.file, &d)) fatal(e, Site::kHistoryDate);
      LAST_TIME = history_date(d);
    }
    if (int e = dos_create_new(successor_name, &successor, true)) fatal(e, Site::kSuccessorCreate);
  }

  DIR_TYPE NEW_RECORD;
  if (int e = dir_read_record(dir, &NEW_RECORD)) fatal(e, Site::kDirHeaderRead);

  REPORT_TYPE LOCAL_REPORT;
  LOCAL_REPORT.NUM = 0;

  for (;;) {
    bool end = false;
    if (int e = dir_at_end(dir, &end)) fatal(e, Site::kDirEndTest);
    if (end) break;
    // The entry is taken in place; its texts are decoded only when it may
    // rank, which on a big board is a few entries in a thousand.
    const uint8_t* rec = nullptr;
    if (int e = dir_read_view(dir, &rec)) fatal(e, Site::kDirEntryRead);
    if (rec[dir_offset::ACTIVE] == 0) continue;
    INT3 TIMES = int3_from_u24(get_u24(rec + dir_offset::TIMES));

    if (history) {
      // Saved before the subtraction: the counter as read.
      const SaveWords LAST_REC = save_words(rec + dir_offset::NAME, static_cast<uint32_t>(INT3_TO_LONGINT(TIMES)));
      uint8_t* out = nullptr;
      if (int e = dos_write_space(successor, SAVE_RECORD_SIZE, &out)) fatal(e, Site::kSuccessorWrite);
      put_save_words(LAST_REC, out);
      INT3 saved;
      if (!NO_LAST && look_up(last, LAST_REC, &saved)) SUB_INT3(TIMES, saved);
    }

    const bool to_global = RUN.GEN_GLOBAL && may_rank(RUN.GLOBAL_REPORT, RUN.COUNT, TIMES);
    const bool to_local = !RUN.GLOBAL && may_rank(LOCAL_REPORT, RUN.COUNT, TIMES);
    if (!to_global && !to_local) continue;
    decode_dir_entry(rec, &NEW_RECORD);
    NEW_RECORD.TIMES = TIMES;
    if (to_global) {
      ADD_TO_REPORT(RUN.GLOBAL_REPORT, NEW_RECORD.NAME.view(), NEW_RECORD.DESCRIP.view(),
                    NEW_RECORD.TIMES, NEW_RECORD.OFFLINE, NEW_RECORD.DATE, NEW_RECORD.LEN);
    }
    if (to_local) {
      ADD_TO_REPORT(LOCAL_REPORT, NEW_RECORD.NAME.view(), NEW_RECORD.DESCRIP.view(),
                    NEW_RECORD.TIMES, NEW_RECORD.OFFLINE, NEW_RECORD.DATE, NEW_RECORD.LEN);
    }
  }

  if (int e = dir_close(dir)) fatal(e, Site::kDirClose);

  if (history) {
    // The successor reaches the disk whole before it replaces the history
    // file in one rename, so the area always has one whole history file.
    if (int e = dos_sync(successor)) fatal(e, Site::kSuccessorFlush);
    if (int e = dos_close(successor)) fatal(e, Site::kSuccessorClose);
    if (!NO_LAST) {
      if (int e = dos_close(last.file)) fatal(e, Site::kHistoryClose);
    } else if (dos_exists(history_name)) {
      // A history file that could not be opened is kept, never replaced.
      fatal(kDosAccessDenied, Site::kHistoryReplace);
    }
    if (int e = dos_rename_over(successor_name, history_name)) fatal(e, Site::kHistoryReplace);
  }

  if (!RUN.GLOBAL) OUTPUT_REPORT(LOCAL_REPORT, NAME, LAST_TIME, DESC);
}

}  // namespace zorvane
