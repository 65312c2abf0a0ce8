#include "stats/history_index.h"

#include <bit>
#include <cstring>

#include "driver/bytes.h"
#include "stats/history.h"

namespace zorvane {
namespace {

constexpr size_t kMinTable = 16;
// Names tried after the last one found before the table: enough to pass
// over the records of a few files since removed.
constexpr size_t kLookAhead = 4;

}  // namespace

HistoryIndex::Key HistoryIndex::make_key(const char* chars, size_t len) {
  const auto* p = reinterpret_cast<const uint8_t*>(chars);
  if (len > 12) len = 12;
  uint64_t low = 0;
  uint32_t high = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The same little-endian words, in two loads (the loop below is not
    // always merged into one).
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + 8, 4);
  } else {
    for (int i = 7; i >= 0; --i) low = (low << 8) | p[i];
    high = static_cast<uint32_t>(p[8]) | (static_cast<uint32_t>(p[9]) << 8) |
           (static_cast<uint32_t>(p[10]) << 16) | (static_cast<uint32_t>(p[11]) << 24);
  }
  // The bytes beyond the length carry no meaning: masked off by table, as
  // branches on a length that varies from name to name are mispredicted.
  low &= kNameLowMask[len];
  high &= kNameHighMask[len];
  return Key{low, high, static_cast<uint8_t>(len)};
}

uint64_t HistoryIndex::hash(const Key& key) {
  // Every key bit reaches the low bits that pick the slot (a 64-bit finaliser).
  uint64_t h = key.low ^ ((key.high | (uint64_t{key.len} << 32)) * 0x9E3779B97F4A7C15ULL);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

size_t HistoryIndex::slot_of(const Key& key) const {
  size_t s = static_cast<size_t>(hash(key)) & mask_;
  while (table_[s] != 0 && !names_[table_[s] - 1].is(key)) s = (s + 1) & mask_;
  return s;
}

void HistoryIndex::empty_table(size_t size) {
  if (table_.size() < size) table_.resize(size);
  std::memset(table_.data(), 0, size * sizeof(uint32_t));
  mask_ = size - 1;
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

// A name of fewer than 12 characters is copied into a whole field first.
bool HistoryIndex::add(std::string_view name, INT3 dls) {
  char field[12] = {};
  size_t len = name.size() < 12 ? name.size() : 12;
  if (len > 0) std::memcpy(field, name.data(), len);
  return add_field(field, len, dls);
}

bool HistoryIndex::find(std::string_view name, INT3* dls) {
  char field[12] = {};
  size_t len = name.size() < 12 ? name.size() : 12;
  if (len > 0) std::memcpy(field, name.data(), len);
  return find_field(field, len, dls);
}

bool HistoryIndex::add_field(const char* chars, size_t len, INT3 dls) {
  if (full()) return false;
  if (table_.empty()) clear();
  ++records_;
  Key key = make_key(chars, len);
  size_t s = slot_of(key);
  if (table_[s] != 0) return true;  // a later record of a name already indexed
  if (used_ == names_.size()) names_.resize(names_.size() < kMinTable ? kMinTable : names_.size() * 2);
  Name& n = names_[used_];
  n.low = key.low;
  n.high = key.high;
  n.len = key.len;
  put_u24(n.dls, static_cast<uint32_t>(INT3_TO_LONGINT(dls)));
  table_[s] = static_cast<uint32_t>(++used_);
  // Keep the table at most half full: double it and place every name again.
  if (used_ * 2 > mask_ + 1) {
    empty_table((mask_ + 1) * 2);
    for (size_t i = 0; i < used_; ++i) table_[slot_of(names_[i].key())] = static_cast<uint32_t>(i + 1);
  }
  return true;
}

bool HistoryIndex::find_field(const char* chars, size_t len, INT3* dls) {
  if (used_ == 0) return false;
  Key key = make_key(chars, len);
  size_t at = used_;
  size_t end = next_ + kLookAhead < used_ ? next_ + kLookAhead : used_;
  for (size_t i = next_; i < end; ++i) {
    if (names_[i].is(key)) {
      at = i;
      break;
    }
  }
  if (at == used_) {
    size_t s = slot_of(key);
    if (table_[s] == 0) return false;
    at = table_[s] - 1;
  }
  next_ = at + 1;
  *dls = int3_from_u24(get_u24(names_[at].dls));
  return true;
}

}  // namespace zorvane
