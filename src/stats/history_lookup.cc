#include "stats/history_lookup.h"

#include "base/bytes.h"
#include "base/run_end.h"
#include "base/sites.h"
#include "dos/path_resolver.h"

namespace zorvane {
namespace {

// Reads the next record. False at a clean end of the file or on a failure
// (*err set); an incomplete record is error 100.
bool read_save_record(DosFile& f, uint8_t* rec, DosError* err) {
  size_t got = 0;
  *err = f.read_some(rec, kSaveRecordSize, &got);
  if (*err || got == 0) return false;
  if (got < kSaveRecordSize) {
    *err = kDosReadPastEnd;
    return false;
  }
  return true;
}

// Reads the history file a block at a time from its start, handing each
// block's whole records to `take`, which returns false once no later
// record can matter. A failure is kept, not raised: the lookups that reach
// the record fail. Returns the file's size.
template <typename Take>
uint64_t read_blocks(HistoryLookup& h, Take take) {
  uint64_t size = 0;
  if (DosError e = h.file.size(&size)) fatal(e, Site::kHistorySize, h.file.failure());
  if (!h.by_names) {
    const uint64_t records = size / kSaveRecordSize;
    h.index->clear(static_cast<size_t>(records < h.cap ? records : h.cap), static_cast<size_t>(h.cap));
  }
  if (DosError e = h.file.seek(0)) fatal(e, Site::kHistoryRewind, h.file.failure());
  for (;;) {
    const uint8_t* recs = nullptr;
    size_t bytes = 0;
    h.stop = h.file.read_units(kSaveRecordSize, &recs, &bytes);
    if (h.stop) h.stop_reason = h.file.failure();
    if (h.stop || bytes == 0 || !take(recs, bytes / kSaveRecordSize)) return size;
  }
}

void build_index(HistoryLookup& h) {
  HistoryIndex& index = *h.index;
  h.built = true;
  if (h.by_names) {
    // Each name of the area takes the first record of its name; once all
    // have one, the rest of the file is never read, as no lookup would.
    const uint64_t size = read_blocks(h, [&](const uint8_t* recs, size_t count) {
      index.match_records(recs, count);
      h.indexed += count;
      return !index.all_matched();
    });
    if (!h.stop && index.all_matched() && size % kSaveRecordSize != 0) {
      // An incomplete last record left unread, as every name met a record
      // before it: told by the size, so that the damage is reported as when
      // the records are indexed. No lookup of the area's names reaches it.
      h.stop = kDosReadPastEnd;
      h.stop_reason = h.file.dos_name() + " (" + shown_host_path(h.file.host_path()) + "): the file ends inside a record";
    }
    return;
  }
  read_blocks(h, [&](const uint8_t* recs, size_t count) {
    const size_t taken = index.add_records(recs, count);
    h.indexed += taken;
    h.more = taken < count;  // the file grew past the records it was sized for
    return !h.more;
  });
}

// A front-to-back read for one name, from record `from` on.
bool read_on(HistoryLookup& h, uint64_t from, SaveWords rec, Int3* dls) {
  if (DosError e = h.file.seek(from * kSaveRecordSize)) fatal(e, Site::kHistoryRewind, h.file.failure());
  uint8_t other[kSaveRecordSize];
  DosError e;
  while (read_save_record(h.file, other, &e)) {
    if (same_name(save_words(other + save_offset::kName, 0), rec)) {
      *dls = int3_from_u24(get_u24(other + save_offset::kDls));
      return true;
    }
  }
  if (e) fatal(e, Site::kHistoryRead, h.file.failure());
  return false;
}

}  // namespace

void prepare_lookups(HistoryLookup& h, DirReader& dir, uint64_t indexed_always) {
  const uint64_t records = h.file.opened_size() / kSaveRecordSize;
  const uint64_t entries = dir.file.opened_size() / kDirRecordSize;
  h.cap = indexed_always > entries ? indexed_always : entries;
  h.by_names = records > h.cap;
  if (!h.by_names) return;
  // The names of the active entries, in the order the scan meets them. A
  // failure here is left to the scan, which meets it at the same entry.
  HistoryIndex& index = *h.index;
  index.clear(static_cast<size_t>(entries), static_cast<size_t>(h.cap));
  for (;;) {
    const uint8_t* recs = nullptr;
    size_t bytes = 0;
    if (dir.file.read_units(kDirRecordSize, &recs, &bytes) || bytes == 0) break;
    for (const uint8_t* r = recs; r < recs + bytes; r += kDirRecordSize) {
      if (r[dir_offset::kActive] != 0) index.add_name(save_words(r + dir_offset::kName, 0));
    }
  }
  if (DosError e = dir.file.seek(kDirRecordSize)) fatal(e, Site::kDirEntryRead, dir.file.failure());
}

bool look_up_further(HistoryLookup& h, SaveWords rec, Int3* dls) {
  if (!h.built) {
    build_index(h);
    if (h.index->find_words(rec, dls)) return true;
  }
  if (h.by_names) {
    if (h.index->unmatched(rec)) {
      // A name of the area that met no whole record: a front-to-back read
      // goes on to the end of the file, or to the record it cannot read.
      if (h.stop) fatal(h.stop, Site::kHistoryRead, h.stop_reason);
      return false;
    }
    // An entry the reading before the scan did not see (the .DIR changed
    // since, or a read of it failed then).
    return read_on(h, 0, rec, dls);
  }
  if (h.stop) fatal(h.stop, Site::kHistoryRead, h.stop_reason);
  if (!h.more) return false;
  // Beyond the index (the file grew past the records it was sized for).
  return read_on(h, h.indexed, rec, dls);
}

}  // namespace zorvane
