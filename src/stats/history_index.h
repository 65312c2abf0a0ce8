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

#include "stats/counters.h"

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
  // Offers the next record in file order. A name already present keeps its
  // first counter. False when the index holds `cap` records already (the
  // record is not taken).
  bool add(std::string_view name, INT3 dls);
  // The same for a name held in a field of 12 character bytes of which the
  // first `len` count (a record's NAME): no copy of the name is made.
  bool add_field(const char* chars, size_t len, INT3 dls);
  // The counter of the first record with exactly this name (at most 12
  // characters count, as the history file stores them). Files are usually
  // looked up in the order of the history file, so the few names after the
  // last one found are tried before the table.
  bool find(std::string_view name, INT3* dls);
  bool find_field(const char* chars, size_t len, INT3* dls);
  // Records offered and taken (duplicates included).
  size_t records() const { return records_; }
  bool full() const { return records_ >= cap_; }

 private:
  // A name as two words: characters 1 to 8 and 9 to 12, little-endian,
  // zero beyond its length; and the length.
  struct Key {
    uint64_t low = 0;
    uint32_t high = 0;
    uint8_t len = 0;
  };
  // A name held, with its first counter: 16 bytes.
  struct Name {
    uint64_t low;
    uint32_t high;
    uint8_t len;
    uint8_t dls[3];
    bool is(const Key& k) const { return low == k.low && high == k.high && len == k.len; }
    Key key() const { return Key{low, high, len}; }
  };
  static_assert(sizeof(Name) == 16);

  static Key make_key(const char* chars, size_t len);
  static uint64_t hash(const Key& key);
  // The slot of table_ holding `key`, or the free slot where it belongs.
  size_t slot_of(const Key& key) const;
  // An empty table of at least `size` slots (a power of two).
  void empty_table(size_t size);

  size_t cap_;
  size_t records_ = 0;
  std::vector<Name> names_;       // each name once, with its first counter, in file order
  size_t used_ = 0;               // names_[0, used_) are live
  std::vector<uint32_t> table_;   // a place in names_ + 1; 0 is a free slot
  size_t mask_ = 0;               // table_[0, mask_] is the live part
  size_t next_ = 0;               // the place in names_ after the last name found
};

}  // namespace zorvane

#endif  // ZORVANE_STATS_HISTORY_INDEX_H_
