#include "stats/history_lookup.h"

#include "base/bytes.h"
#include "base/run_end.h"

namespace zorvane {
namespace {

// Reads the next record. False at a clean end of the file or on a failure
// (*err set); an incomplete record is error 100.
bool read_save_record(DosFile& f, uint8_t* rec, DosError* err) {
  size_t got = 0;
  *err = f.read_some(rec, SAVE_RECORD_SIZE, &got);
  if (*err || got == 0) return false;
  if (got < SAVE_RECORD_SIZE) {
    *err = kDosReadPastEnd;
    return false;
  }
  return true;
}

void build_index(HistoryLookup& h) {
  HistoryIndex& index = *h.index;
  h.built = true;
  uint64_t size = 0;
  if (DosError e = h.file.size(&size)) fatal(e, Site::kHistorySize, h.file.failure());
  index.clear(static_cast<size_t>(size / SAVE_RECORD_SIZE));
  if (DosError e = h.file.seek(0)) fatal(e, Site::kHistoryRewind, h.file.failure());
  // The records are indexed a block at a time, in place.
  for (;;) {
    const uint8_t* recs = nullptr;
    size_t bytes = 0;
    // A failure is kept, not raised: the lookups that reach this record fail.
    h.stop = h.file.read_units(SAVE_RECORD_SIZE, &recs, &bytes);
    if (h.stop) h.stop_reason = h.file.failure();
    if (h.stop || bytes == 0) return;
    const size_t count = bytes / SAVE_RECORD_SIZE;
    const size_t taken = index.add_records(recs, count);
    h.indexed += taken;
    if (taken < count || index.full()) {
      h.more = true;
      return;
    }
  }
}

}  // namespace

bool look_up_further(HistoryLookup& h, SaveWords rec, INT3* dls) {
  if (!h.built) {
    build_index(h);
    if (h.index->find_words(rec, dls)) return true;
  }
  if (h.stop) fatal(h.stop, Site::kHistoryRead, h.stop_reason);
  if (!h.more) return false;
  // Beyond the index: read on from the first record it does not hold.
  if (DosError e = h.file.seek(h.indexed * SAVE_RECORD_SIZE)) fatal(e, Site::kHistoryRewind, h.file.failure());
  uint8_t other[SAVE_RECORD_SIZE];
  DosError e;
  while (read_save_record(h.file, other, &e)) {
    if (same_name(save_words(other + save_offset::NAME, 0), rec)) {
      *dls = int3_from_u24(get_u24(other + save_offset::DLS));
      return true;
    }
  }
  if (e) fatal(e, Site::kHistoryRead, h.file.failure());
  return false;
}

}  // namespace zorvane
