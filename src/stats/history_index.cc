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

size_t HistoryIndex::slot_of_any(SaveWords name, uint64_t h) const {
  size_t s = static_cast<size_t>(h) & mask_;
  while (table_[s] != 0 && !same_name(without_mark(names_[table_[s] - 1]), name)) s = (s + 1) & mask_;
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
    const SaveWords name = without_mark(names_[i]);
    table_[slot_of_any(name, hash(name))] = static_cast<uint32_t>(i + 1);
  }
}

void HistoryIndex::clear(size_t expected) {
  records_ = 0;
  used_ = 0;
  next_ = 0;
  matched_ = 0;
  filter_ready_ = false;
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
    const uint8_t* rec = records + at * kSaveRecordSize;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* r = rec + i * kSaveRecordSize;
      words[i] = save_words(r + save_offset::kName, get_u24(r + save_offset::kDls));
      hashes[i] = hash(words[i]);
      __builtin_prefetch(&table_[static_cast<size_t>(hashes[i]) & mask_]);
    }
    for (size_t i = 0; i < n; ++i) insert(words[i], hashes[i]);
  }
  records_ += count;
  return count;
}

void HistoryIndex::add_name(SaveWords name) {
  if (table_.empty()) clear();
  make_room(used_ + 1);
  const SaveWords clean{name.w0, name.w1 & kSaveCharsMask};  // the counter does not count
  const size_t s = slot_of_any(clean, hash(clean));
  if (table_[s] != 0) return;  // a later entry of a name already offered
  if (used_ == names_.size()) names_.resize(names_.size() < kMinTable ? kMinTable : names_.size() * 2);
  names_[used_] = SaveWords{clean.w0 | kUnmatched, clean.w1};
  table_[s] = static_cast<uint32_t>(++used_);
  filter_ready_ = false;
}

void HistoryIndex::fill_filter() {
  // A word of 64 bits per two names, two bits set in it per name: about
  // one record in 200 of names the area does not hold gets past it, so that
  // the table and names_, which the rest no longer keep in the cache, are
  // seldom visited. A name's bits share a word, so a record costs one load.
  unsigned bits = 3;
  while (bits < 40 && (size_t{1} << bits) * 2 < used_) ++bits;
  filter_shift_ = 64 - bits;
  filter_.assign(size_t{1} << bits, 0);
  for (size_t i = 0; i < used_; ++i) {
    const uint64_t f = filter_hash(without_mark(names_[i]));
    filter_[f >> filter_shift_] |= filter_bits(f);
  }
  filter_ready_ = true;
}

void HistoryIndex::match_candidates(const uint8_t* records, const uint16_t* at, size_t n) {
  // A group at a time, in three rounds, so that the table's and names_'s
  // cache misses of a group are waited on together rather than one by one.
  constexpr size_t kGroup = 64;
  SaveWords words[kGroup];
  uint64_t hashes[kGroup];
  for (size_t from = 0; from < n; from += kGroup) {
    const size_t m = n - from < kGroup ? n - from : kGroup;
    for (size_t i = 0; i < m; ++i) {
      words[i] = save_words(records + size_t{at[from + i]} * kSaveRecordSize + save_offset::kName, 0);
      hashes[i] = hash(words[i]);
      __builtin_prefetch(&table_[static_cast<size_t>(hashes[i]) & mask_]);
    }
    for (size_t i = 0; i < m; ++i) {
      const uint32_t first = table_[static_cast<size_t>(hashes[i]) & mask_];
      if (first != 0) __builtin_prefetch(&names_[first - 1]);
    }
    for (size_t i = 0; i < m; ++i) {
      const uint32_t place = table_[slot_of_any(words[i], hashes[i])];
      if (place == 0) continue;  // a name the area does not hold
      SaveWords& held = names_[place - 1];
      if ((held.w0 & kUnmatched) == 0) continue;  // a later record of a name already met
      const uint8_t* rec = records + size_t{at[from + i]} * kSaveRecordSize;
      held = save_words(rec + save_offset::kName, get_u24(rec + save_offset::kDls));
      ++matched_;
    }
  }
}

void HistoryIndex::match_records(const uint8_t* records, size_t count) {
  records_ += count;
  if (used_ == 0) return;
  if (!filter_ready_) fill_filter();
  // The filter's fields in locals: the loops then hold them in registers.
  const uint64_t* filter = filter_.data();
  const unsigned shift = filter_shift_;
  for (size_t from = 0; from < count && matched_ < used_; from += kChunk) {
    const uint8_t* chunk = records + from * kSaveRecordSize;
    const size_t n = count - from < kChunk ? count - from : kChunk;
    // The records whose names may be the area's, in file order. The
    // filter's words of a batch are fetched before they are tested.
    uint16_t at[kChunk];
    size_t candidates = 0;
    for (size_t i = 0; i < n; i += kBatch) {
      const size_t m = n - i < kBatch ? n - i : kBatch;
      uint64_t f[kBatch];
      for (size_t j = 0; j < m; ++j) {
        f[j] = filter_hash(save_words(chunk + (i + j) * kSaveRecordSize + save_offset::kName, 0));
        __builtin_prefetch(&filter[f[j] >> shift]);
      }
      for (size_t j = 0; j < m; ++j) {
        const uint64_t want = filter_bits(f[j]);
        if ((filter[f[j] >> shift] & want) == want) at[candidates++] = static_cast<uint16_t>(i + j);
      }
    }
    if (candidates > 0) match_candidates(chunk, at, candidates);
  }
}

bool HistoryIndex::unmatched(SaveWords name) const {
  return next_ > 0 && (names_[next_ - 1].w0 & kUnmatched) != 0 && same_name(without_mark(names_[next_ - 1]), name);
}

namespace {

// A record of the history file for a name given as text, cut to 12 characters.
void record_of(std::string_view name, Int3 dls, uint8_t* rec) {
  uint8_t field[kSaveRecordSize] = {};
  size_t len = name.size() < 12 ? name.size() : 12;
  field[0] = static_cast<uint8_t>(len);
  if (len > 0) std::memcpy(field + 1, name.data(), len);
  put_save_record(field, dls, rec);
}

}  // namespace

bool HistoryIndex::add(std::string_view name, Int3 dls) {
  uint8_t rec[kSaveRecordSize];
  record_of(name, dls, rec);
  return add_records(rec, 1) == 1;
}

bool HistoryIndex::find(std::string_view name, Int3* dls) {
  uint8_t rec[kSaveRecordSize];
  record_of(name, Int3{}, rec);
  return find_field(rec + save_offset::kName, dls);
}

bool HistoryIndex::find_further(SaveWords name, Int3* dls) {
  if (used_ == 0) return false;
  size_t at = used_;
  const size_t end = next_ + kLookAhead < used_ ? next_ + kLookAhead : used_;
  for (size_t i = next_; i < end; ++i) {
    if (same_name(without_mark(names_[i]), name)) {
      at = i;
      break;
    }
  }
  if (at == used_) {
    size_t s = slot_of_any(name, hash(name));
    if (table_[s] == 0) return false;
    at = table_[s] - 1;
  }
  // A name offered by add_name that met no record is found, so that the
  // next lookup starts after it, but gives no counter.
  next_ = at + 1;
  if ((names_[at].w0 & kUnmatched) != 0) return false;
  *dls = int3_from_u24(static_cast<uint32_t>(names_[at].w1 >> 40));
  return true;
}

}  // namespace zorvane
