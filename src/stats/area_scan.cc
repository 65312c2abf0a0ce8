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
#include "dos/dir_search.h"
#include "dos/dos_file.h"
#include "dos/path_resolver.h"
#include "os/host_paths.h"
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
  bool no_last = true;     // no old history file could be opened
  std::string unreadable;  // why one that is there could not be opened ("" when it is missing or was opened)
  std::string last_time;   // its date, MM-DD-YY, for the report's title ("" without one)
  HostDate last_date;
  DosFile successor;
};

// What one area's scan needs besides its files.
struct AreaContext {
  const ScanSettings& settings;
  const std::string& area;
  BoardFiles& board_files;
  DirListings& listings;
  Publisher& publisher;
};

void warn(const AreaContext& c, const std::string& text) {
  write_diagnostic(c.settings.prog_name, Severity::kWarning, "area " + c.area + ": " + text);
}

// Opens the old history file, if any, and creates its successor; false when
// the area's folder is on read-only media (a CD-ROM area), which can keep no
// history, or its history file is a name the run does not trust: the area
// is skipped, with a warning.
bool set_up_history(const AreaContext& c, const std::string& area_path, AreaHistory& h, HistoryIndex& index) {
  h.history_name = area_path + ".DLS";
  h.successor_name = area_path + ".$$$";
  h.last.index = &index;
  DosError open = h.last.file.open_read(h.history_name);
  h.no_last = static_cast<bool>(open);
  if (open && h.last.file.refused()) {
    // A name the run does not trust (a planted link) is neither read nor
    // replaced: the area waits until it is put right.
    write_diagnostic(c.settings.prog_name, Severity::kWarning,
                     "area " + c.area + " skipped: cannot open its history file " + h.last.file.failure());
    return false;
  }
  if (open && open != kDosFileNotFound) {
    h.unreadable = h.last.file.failure();
    warn(c, "history file " + h.unreadable + "; it is kept, and the area's history cannot be rewritten");
  }
  if (!h.no_last) {
    c.board_files.add(h.last.file.identity());
    if (DosError e = h.last.file.date(&h.last_date)) fatal(e, Site::kHistoryDate, h.last.file.failure());
    h.last_time = mm_dd_yy(h.last_date.month, h.last_date.day, h.last_date.year);
  }
  if (DosError e = h.successor.create_new(h.successor_name, true, &c.listings, /*temporary=*/true)) {
    if (e == kDosWriteProtected) {
      write_diagnostic(c.settings.prog_name, Severity::kWarning,
                       "area " + c.area + " skipped: its folder is on read-only media, so it can keep no history (" +
                           h.successor.failure() + ")");
      return false;
    }
    fatal(e, Site::kSuccessorCreate, h.successor.failure());
  }
  // A report file must never take the successor's place, nor the history
  // file's it becomes.
  c.board_files.add(h.successor.identity_made());
  return true;
}

// Reads every entry of the directory file after its header, works out its
// count (less its saved counter in history mode, where each entry's record
// also goes to the successor), adds it to the area's totals and offers it
// to the tables in use. kFiltered: --exclude= or --min-downloads= is in
// use (a loop of its own, so that the usual run pays nothing for them).
template <bool kFiltered>
void scan_entries(const AreaContext& c, DirReader& dir, AreaHistory* history, RankingTable* global,
                  AreaResult& result) {
  const uint8_t count = c.settings.count;
  // An excluded area feeds neither table nor total; its history is still written.
  const bool area_excluded = result.excluded;
  if (area_excluded) global = nullptr;
  RankingTable* local = c.settings.area_tables && !area_excluded ? &result.table : nullptr;
  const std::vector<std::string>& excluded_files = c.settings.exclude_files;
  const bool filter_names = !excluded_files.empty();
  const uint32_t min_downloads = c.settings.min_downloads;
  // The totals are kept in locals for the loop, the sizes in .DIR units.
  uint64_t files = 0, downloads = 0, length_units = 0;
  DirEntry header;
  if (DosError e = dir_read_record(dir, &header)) fatal(e, Site::kDirHeaderRead, dir.file.failure());
  if (history != nullptr && !history->no_last) prepare_lookups(history->last, dir, c.settings.history_indexed_always);
  RankedEntry entry;
  entry.area.assign(c.area);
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
      if (DosError e = history->successor.write_space(kSaveRecordSize, &out)) {
        fatal(e, Site::kSuccessorWrite, history->successor.failure());
      }
      put_save_words(last_rec, out);
      Int3 saved;
      if (!history->no_last && look_up(history->last, last_rec, &saved)) sub_int3(times, saved);
    }

    if (kFiltered && area_excluded) continue;
    if (kFiltered && filter_names) {
      const std::string name(get_text<12>(rec + dir_offset::kName).view());
      bool excluded = false;
      for (const std::string& pattern : excluded_files) excluded = excluded || mask_matches(pattern, name);
      if (excluded) continue;
    }
    const auto value = static_cast<uint32_t>(int3_value(times));
    files += 1;
    downloads += value;
    length_units += get_u16(rec + dir_offset::kLen);

    if (kFiltered && value < min_downloads) continue;
    const bool to_global = global != nullptr && may_rank(*global, count, times);
    const bool to_local = local != nullptr && may_rank(*local, count, times);
    if (!to_global && !to_local) continue;
    DirEntry fields;
    decode_dir_entry(rec, &fields);
    entry.name = fields.name;
    entry.desc.assign(fields.descrip.view());
    entry.dls = times;
    entry.offline = fields.offline;
    entry.date = fields.date;
    entry.len = fields.len;
    if (to_global) add_to_report(*global, count, entry);
    if (to_local) add_to_report(*local, count, entry);
  }
  result.totals.files += files;
  result.totals.downloads += downloads;
  result.totals.bytes += length_units * kLengthUnit;
}

// The successor, written whole, is handed to the run's publisher, which
// puts it in place of the history file with the run's other files at its
// end, once nothing of the run can fail any more.
void hand_over_history(const AreaContext& c, AreaHistory& h) {
  if (!h.no_last) {
    if (DosError e = h.last.file.close()) fatal(e, Site::kHistoryClose, h.last.file.failure());
    if (h.last.built && h.last.stop) {
      // Its unread end was never reached: the run goes on without it.
      warn(c, "history file " + h.last.stop_reason + "; the records before it were used");
    }
  } else if (dos_exists(h.history_name, &c.listings)) {
    // A history file that could not be opened is kept, never replaced.
    fatal(kDosAccessDenied, Site::kHistoryReplace,
          (h.unreadable.empty() ? h.history_name : h.unreadable) + "; it is kept, not replaced");
  }
  std::string history_path;
  bool exists = false;
  ResolveFailure why;
  if (DosError e = resolve_for_create(h.history_name, &history_path, &exists, &why, &c.listings)) {
    fatal(e, Site::kHistoryReplace, h.history_name + ": " + why.reason);
  }
  const FileIdentity read = h.no_last ? FileIdentity{0, 0} : h.last.file.identity();
  if (DosError e = c.publisher.hold_history(h.successor, history_path, read)) {
    fatal(e, Site::kSuccessorClose, h.successor.failure());
  }
  c.board_files.add_name(host_path_key(shown_host_path(history_path)));
}

}  // namespace

BoardScan::BoardScan(ScanSettings settings, BoardFiles& board_files, DirListings& listings, Publisher& publisher)
    : settings_(std::move(settings)),
      board_files_(board_files),
      listings_(listings),
      publisher_(publisher),
      names_used_(settings_.names.size(), false) {
  global_.name = kGlobalName;
}

// Whether the area is one the run scans: named by -l= (when names were
// given), and not scanned already under the same key.
bool BoardScan::select(const std::string& dir, const std::string& name) {
  if (!settings_.names.empty()) {
    bool found = false;
    for (size_t i = 0; i < settings_.names.size(); ++i) {
      if (settings_.names[i] == name) found = names_used_[i] = true;
    }
    if (!found) return false;
  }
  return area_keys_.insert(cut_to_255(dir + name)).second;
}

bool BoardScan::scan(const AreaDef& area, AreaResult* result) {
  const std::string dir_path = fix_path(cut_to_255(area.dir));
  if (!select(dir_path, area.name)) return false;

  const AreaContext c{settings_, area.name, board_files_, listings_, publisher_};
  // An area named as a DOS device has none of its files: on DOS and Windows
  // each of them would be the device (the console, a port), on any folder.
  const std::string dir_name = dir_path + area.name + ".DIR";
  const std::string dir_file = dir_name.substr(dir_name.find_last_of("\\/:") + 1);
  if (is_dos_device_name(dir_file)) {
    write_diagnostic(settings_.prog_name, Severity::kWarning,
                     "area " + area.name + " skipped: cannot open its directory file " + dir_name + ": " + dir_file +
                         " is a DOS device's name (" + kDosDeviceNames + "), not a file's");
    return false;
  }
  // An area whose directory file is not there, is not a file or may not be
  // read is passed over; a failure of the system itself ends the run.
  DirReader dir;
  if (DosError e = dir_open(dir, dir_name)) {
    if (e != kDosFileNotFound && e != kDosPathNotFound && e != kDosAccessDenied) {
      fatal(e, Site::kDirOpen, dir.file.failure());
    }
    write_diagnostic(settings_.prog_name, Severity::kWarning,
                     "area " + area.name + " skipped: cannot open its directory file " + dir.file.failure());
    return false;
  }

  board_files_.add(dir.file.identity());
  if (!dir_files_.insert(dir.file.identity()).second) {
    write_diagnostic(settings_.prog_name, Severity::kWarning,
                     "area " + area.name + " skipped: its directory file " + dir.file.dos_name() + " (" +
                         shown_host_path(dir.file.host_path()) + ") was scanned already under another spelling");
    dir_close(dir);
    return false;
  }

  result->name = area.name;
  result->description = area.description;
  result->dir_dos_path = dir.file.dos_name();
  result->dir_host_path = dir.file.host_path();
  result->table.num = 0;
  result->totals = Totals();
  result->excluded = false;
  for (const std::string& name : settings_.exclude_areas) result->excluded = result->excluded || name == area.name;

  AreaHistory history;
  const bool history_mode = !settings_.all_time;
  if (history_mode) {
    if (!set_up_history(c, dir_path + area.name, history, history_index_)) {
      dir_close(dir);
      return false;
    }
  }

  AreaHistory* h = history_mode ? &history : nullptr;
  RankingTable* global = settings_.global_table ? &global_.table : nullptr;
  const bool filtered = result->excluded || !settings_.exclude_files.empty() || settings_.min_downloads > 0;
  if (filtered) {
    scan_entries<true>(c, dir, h, global, *result);
  } else {
    scan_entries<false>(c, dir, h, global, *result);
  }
  if (DosError e = dir_close(dir)) fatal(e, Site::kDirClose, dir.file.failure());

  if (history_mode) hand_over_history(c, history);
  result->last_date = history.last_time;
  result->has_since = !history.last_time.empty();
  result->since = CalendarDate{history.last_date.year, history.last_date.month, history.last_date.day};
  global_.totals.add(result->totals);
  return true;
}

const AreaResult& BoardScan::global_result() { return global_; }

}  // namespace zorvane
