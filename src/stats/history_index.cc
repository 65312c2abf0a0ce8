#include "stats/history_index.h"

#include <bit>
#include <cstring>

#include "base/bytes.h"
#include "stats/history.h"

namespace zorvane {
namespace {

constexpr size_t kMinTable = 16;
// Names tried after the last one found before the table: enough to pass
// over the records of a few files since removed.
constexpr size_t kLookAhead = 4;
// Records whose slots are worked out (and fetched into the cache) before
// they are placed: a table bigger than the cache is then waited on once
// per batch rather than once per record.
constexpr size_t kBatch = 16;

}  // namespace

uint64_t HistoryIndex::hash(SaveWords name) {
  // Both words folded into one, then a 64-bit finaliser, so that every key
  // bit reaches the low bits that pick the slot: board names often differ
  // in one or two characters only (F0000001.ZIP, F0000002.ZIP, ...).
  uint64_t h = name.w0 ^ ((name.w1 & kSaveCharsMask) * 0x9E3779B97F4A7C15ULL);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

size_t HistoryIndex::slot_of(SaveWords name, uint64_t h) const {
  size_t s = static_cast<size_t>(h) & mask_;
  while (table_[s] != 0 && !same_name(names_[table_[s] - 1], name)) s = (s + 1) & mask_;
  return s;
}

void HistoryIndex::empty_table(size_t size) {
  if (table_.size() < size) table_.resize(size);
  std::memset(table_.data(), 0, size * sizeof(uint32_t));
  mask_ = size - 1;
}

void HistoryIndex::make_room(size_t names) {
  if (names * 2 <= mask_ + 1) return;
  size_t size = mask_ + 1;
  while (names * 2 > size) size *= 2;
  // Place every name again in the bigger table.
  empty_table(size);
  for (size_t i = 0; i < used_; ++i) {
    table_[slot_of(names_[i], hash(names_[i]))] = static_cast<uint32_t>(i + 1);
  }
}

void HistoryIndex::clear(size_t expected) {
  records_ = 0;
  used_ = 0;
  next_ = 0;
  if (expected > cap_) expected = cap_;
  if (names_.size() < expected) names_.resize(expected);
  size_t size = kMinTable;
  while (size < expected * 2) size *= 2;
  empty_table(size);
}

void HistoryIndex::insert(SaveWords rec, uint64_t h) {
  size_t s = slot_of(rec, h);
  if (table_[s] != 0) return;  // a later record of a name already indexed
  if (used_ == names_.size()) names_.resize(names_.size() < kMinTable ? kMinTable : names_.size() * 2);
  names_[used_] = rec;
  table_[s] = static_cast<uint32_t>(++used_);
}

size_t HistoryIndex::add_records(const uint8_t* records, size_t count) {
  if (table_.empty()) clear();
  const size_t room = cap_ > records_ ? cap_ - records_ : 0;
  if (count > room) count = room;
  SaveWords words[kBatch];
  uint64_t hashes[kBatch];
  for (size_t at = 0; at < count; at += kBatch) {
    const size_t n = count - at < kBatch ? count - at : kBatch;
    make_room(used_ + n);
    const uint8_t* rec = records + at * SAVE_RECORD_SIZE;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* r = rec + i * SAVE_RECORD_SIZE;
      words[i] = save_words(r + save_offset::NAME, get_u24(r + save_offset::DLS));
      hashes[i] = hash(words[i]);
      __builtin_prefetch(&table_[static_cast<size_t>(hashes[i]) & mask_]);
    }
    for (size_t i = 0; i < n; ++i) insert(words[i], hashes[i]);
  }
  records_ += count;
  return count;
}

namespace {

// A record of the history file for a name given as text, cut to 12 characters.
void record_of(std::string_view name, INT3 dls, uint8_t* rec) {
  uint8_t field[SAVE_RECORD_SIZE] = {};
  size_t len = name.size() < 12 ? name.size() : 12;
  field[0] = static_cast<uint8_t>(len);
  if (len > 0) std::memcpy(field + 1, name.data(), len);
  put_save_record(field, dls, rec);
}

}  // namespace

bool HistoryIndex::add(std::string_view name, INT3 dls) {
  uint8_t rec[SAVE_RECORD_SIZE];
  record_of(name, dls, rec);
  return add_records(rec, 1) == 1;
}

bool HistoryIndex::find(std::string_view name, INT3* dls) {
  uint8_t rec[SAVE_RECORD_SIZE];
  record_of(name, INT3{}, rec);
  return find_field(rec + save_offset::NAME, dls);
}

bool HistoryIndex::find_further(SaveWords name, INT3* dls) {
  if (used_ == 0) return false;
  size_t at = used_;
  const size_t end = next_ + kLookAhead < used_ ? next_ + kLookAhead : used_;
  for (size_t i = next_; i < end; ++i) {
    if (same_name(names_[i], name)) {
      at = i;
      break;
    }
  }
  if (at == used_) {
    size_t s = slot_of(name, hash(name));
    if (table_[s] == 0) return false;
    at = table_[s] - 1;
  }
  next_ = at + 1;
  *dls = int3_from_u24(static_cast<uint32_t>(names_[at].w1 >> 40));
  return true;
}

}  // namespace zorvane
