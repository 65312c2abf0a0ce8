// An in-memory index of names for an area's history lookups, either way
// round: of the old history file's records (from a file name to the
// counter of the first record of that name in file order, which is what a
// front-to-back read of the file finds), or of the area's own names, which
// the history file's records are then matched against as it is read once.
// Refilled area by area; the storage is kept for the next area, so a scan
// allocates nothing per entry.
#ifndef ZORVANE_STATS_HISTORY_INDEX_H_
#define ZORVANE_STATS_HISTORY_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/counters.h"
#include "stats/history.h"

namespace zorvane {

// History files of at most this many records (2 MiB; 3 MiB of index) are
// indexed whatever the size of the area's .DIR. A longer one is indexed
// only when the .DIR has at least as many records; otherwise the area's
// names are indexed instead, so that the index is never bigger than the
// smaller of the two files calls for.
inline constexpr size_t kHistoryIndexedAlways = 131072;

class HistoryIndex {
 public:
  explicit HistoryIndex(size_t cap = kHistoryIndexedAlways) : cap_(cap) {}

  // Forgets every name; the storage stays. `expected` records (a hint, from
  // the file's size) size the table so that it need not grow.
  void clear(size_t expected = 0);
  // The same, and from now on at most `cap` records are taken.
  void clear(size_t expected, size_t cap) {
    cap_ = cap;
    clear(expected);
  }

  // --- The history file's records indexed.
  // Offers the next `count` records of the history file in file order, as
  // the file holds them (kSaveRecordSize bytes each). A name already
  // present keeps its first counter. Returns how many were taken: fewer
  // than `count` once the index holds `cap` records.
  size_t add_records(const uint8_t* records, size_t count);
  // Offers one record by its name (at most 12 characters count). False when
  // the index is full (the record is not taken).
  bool add(std::string_view name, Int3 dls);
  // The counter of the first record with exactly this name (at most 12
  // characters count, as the history file stores them).
  bool find(std::string_view name, Int3* dls);
  // The same for a name held in a record's name field: a length byte (cut
  // to 12) and 12 character bytes, of which only the named ones count; 3
  // more bytes after the field must be readable. No copy of the name is
  // made. Files are usually looked up in the order of the history file, so
  // the few names after the last one found are tried before the table.
  bool find_field(const uint8_t* name_field, Int3* dls) { return find_words(save_words(name_field, 0), dls); }
  // The same for a name in the form save_words gives, such as the words of
  // the successor's record of the entry being scanned (the counter in them
  // does not count). The name after the last one found is tried here,
  // inline, since it is nearly always the one.
  bool find_words(SaveWords name, Int3* dls) {
    if (next_ < used_ && same_name(names_[next_], name)) {
      *dls = int3_from_u24(static_cast<uint32_t>(names_[next_].w1 >> 40));
      ++next_;
      return true;
    }
    return find_further(name, dls);
  }
  // Records offered and taken (duplicates included).
  size_t records() const { return records_; }
  bool full() const { return records_ >= cap_; }

  // --- The other way round: the names to be looked up are indexed first
  // (after a clear), then the history file's records are offered in file
  // order. find_words then gives, for a name offered, the counter of its
  // first record, and fails for one that met no record.
  // Offers one name to be looked up (a name offered before is kept once).
  void add_name(SaveWords name);
  // Offers the next `count` records of the history file, as add_records;
  // each name offered that has not met a record yet takes this one's counter.
  void match_records(const uint8_t* records, size_t count);
  // True when every name offered has met a record: the rest of the file
  // cannot change any lookup.
  bool all_matched() const { return matched_ == used_; }
  // Just after find_words failed for `name`: true when it is a name
  // offered by add_name that met no record, false when it was never offered.
  bool unmatched(SaveWords name) const;

 private:
  // In the length byte of a name offered by add_name that has met no
  // record yet, so that lookups pass over it; a record's length is at most
  // 12, so no name looked up carries it.
  static constexpr uint64_t kUnmatched = 0x80;
  static SaveWords without_mark(SaveWords name) { return SaveWords{name.w0 & ~kUnmatched, name.w1}; }

  // The lookahead after the last name found, then the table.
  bool find_further(SaveWords name, Int3* dls);
  // Of the name only: the counter does not count.
  static uint64_t hash(SaveWords name);
  // The slot of table_ holding the name, or the free slot where it belongs.
  size_t slot_of(SaveWords name, uint64_t h) const;
  // The same, a name marked kUnmatched counting as the name itself.
  size_t slot_of_any(SaveWords name, uint64_t h) const;
  // Takes one record, given as its words, whose name's hash is known.
  void insert(SaveWords rec, uint64_t h);
  // A cheaper hash of the name for filter_: two products, whose top bits
  // depend on every key bit, are all a filter needs.
  static uint64_t filter_hash(SaveWords name) {
    return (name.w0 * 0x9E3779B97F4A7C15ULL) ^ ((name.w1 & kSaveCharsMask) * 0xC2B2AE3D27D4EB4FULL);
  }
  // The two bits, in its word of filter_, that stand for a name of
  // filter_hash `f` (the word is picked by the top bits of f).
  static uint64_t filter_bits(uint64_t f) { return (uint64_t{1} << ((f >> 20) & 63)) | (uint64_t{1} << ((f >> 26) & 63)); }
  // Sets filter_ for the names offered.
  void fill_filter();
  // Records matched a chunk at a time (a block of the file): first against
  // filter_ alone, then the few that pass it against the table.
  static constexpr size_t kChunk = 4096;
  // Each record of `records` at one of the `n` places `at` (in file order)
  // whose name the area holds and has not met yet gives it its counter.
  void match_candidates(const uint8_t* records, const uint16_t* at, size_t n);
  // An empty table of at least `size` slots (a power of two).
  void empty_table(size_t size);
  // Doubles the table until `names` names keep it at most half full.
  void make_room(size_t names);

  size_t cap_;
  size_t records_ = 0;
  // Each name once, in the order offered: as its first record, or (offered
  // by add_name) as the first record that matched it, else marked kUnmatched.
  std::vector<SaveWords> names_;
  size_t used_ = 0;               // names_[0, used_) are live
  std::vector<uint32_t> table_;   // a place in names_ + 1; 0 is a free slot
  size_t mask_ = 0;               // table_[0, mask_] is the live part
  size_t next_ = 0;               // the place in names_ after the last name found
  size_t matched_ = 0;            // names offered by add_name that have met a record
  // Bits standing for the names offered by add_name, two set per name in
  // a word of its own, at least 32 bits per name, small enough to stay in
  // the cache: most records of a long history file that the area does not
  // hold are passed over on them alone, without a visit to the table and
  // to names_.
  std::vector<uint64_t> filter_;
  unsigned filter_shift_ = 0;  // 64 less the bits of a place in filter_
  bool filter_ready_ = false;  // filter_ stands for every name offered
};

}  // namespace zorvane

#endif  // ZORVANE_STATS_HISTORY_INDEX_H_
