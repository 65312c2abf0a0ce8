// An in-memory index of an area's old history file: from a file name to the
// counter of the first record of that name in file order, which is what a
// front-to-back read of the file finds. Built once per area; the storage is
// kept for the next area, so a scan allocates nothing per entry.
#ifndef ZORVANE_STATS_HISTORY_INDEX_H_
#define ZORVANE_STATS_HISTORY_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/counters.h"
#include "stats/history.h"

namespace zorvane {

// Records indexed at most: 3 MiB of index. A longer history file (a .DIR
// holds at most 65,535 entries, so a foreign or damaged one) has its
// remaining records read in order on a miss.
inline constexpr size_t kHistoryIndexCap = 131072;

class HistoryIndex {
 public:
  explicit HistoryIndex(size_t cap = kHistoryIndexCap) : cap_(cap) {}

  // Forgets every name; the storage stays. `expected` records (a hint, from
  // the file's size) size the table so that it need not grow.
  void clear(size_t expected = 0);
  // Offers the next `count` records of the history file in file order, as
  // the file holds them (SAVE_RECORD_SIZE bytes each). A name already
  // present keeps its first counter. Returns how many were taken: fewer
  // than `count` once the index holds `cap` records.
  size_t add_records(const uint8_t* records, size_t count);
  // Offers one record by its name (at most 12 characters count). False when
  // the index is full (the record is not taken).
  bool add(std::string_view name, INT3 dls);
  // The counter of the first record with exactly this name (at most 12
  // characters count, as the history file stores them).
  bool find(std::string_view name, INT3* dls);
  // The same for a name held in a record's name field: a length byte (cut
  // to 12) and 12 character bytes, of which only the named ones count; 3
  // more bytes after the field must be readable. No copy of the name is
  // made. Files are usually looked up in the order of the history file, so
  // the few names after the last one found are tried before the table.
  bool find_field(const uint8_t* name_field, INT3* dls) { return find_words(save_words(name_field, 0), dls); }
  // The same for a name in the form save_words gives, such as the words of
  // the successor's record of the entry being scanned (the counter in them
  // does not count). The name after the last one found is tried here,
  // inline, since it is nearly always the one.
  bool find_words(SaveWords name, INT3* dls) {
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

 private:
  // The lookahead after the last name found, then the table.
  bool find_further(SaveWords name, INT3* dls);
  // Of the name only: the counter does not count.
  static uint64_t hash(SaveWords name);
  // The slot of table_ holding the name, or the free slot where it belongs.
  size_t slot_of(SaveWords name, uint64_t h) const;
  // Takes one record, given as its words, whose name's hash is known.
  void insert(SaveWords rec, uint64_t h);
  // An empty table of at least `size` slots (a power of two).
  void empty_table(size_t size);
  // Doubles the table until `names` names keep it at most half full.
  void make_room(size_t names);

  size_t cap_;
  size_t records_ = 0;
  std::vector<SaveWords> names_;  // each name once, as its first record, in file order
  size_t used_ = 0;               // names_[0, used_) are live
  std::vector<uint32_t> table_;   // a place in names_ + 1; 0 is a free slot
  size_t mask_ = 0;               // table_[0, mask_] is the live part
  size_t next_ = 0;               // the place in names_ after the last name found
};

}  // namespace zorvane

#endif  // ZORVANE_STATS_HISTORY_INDEX_H_
