#include "stats/history_index.h"

#include <cstring>

#include "driver/bytes.h"

namespace zorvane {
namespace {

constexpr size_t kMinTable = 16;

}  // namespace

void HistoryIndex::make_key(std::string_view name, uint8_t* key) {
  size_t len = name.size() < 12 ? name.size() : 12;
  std::memset(key, 0, 13);
  key[0] = static_cast<uint8_t>(len);
  if (len > 0) std::memcpy(key + 1, name.data(), len);
}

uint64_t HistoryIndex::hash(const uint8_t* key) {
  uint64_t a = 0, b = 0;
  std::memcpy(&a, key, 8);
  std::memcpy(&b, key + 8, 5);
  uint64_t h = a * 0x9E3779B97F4A7C15ULL ^ (b + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
  return h ^ (h >> 31);
}

size_t HistoryIndex::slot_of(const uint8_t* key) const {
  size_t s = static_cast<size_t>(hash(key)) & mask_;
  while (table_[s] != 0 && std::memcmp(entries_[table_[s] - 1].key, key, 13) != 0) s = (s + 1) & mask_;
  return s;
}

void HistoryIndex::clear() {
  records_ = 0;
  used_ = 0;
  if (table_.size() < kMinTable) table_.resize(kMinTable);
  mask_ = kMinTable - 1;
  std::memset(table_.data(), 0, kMinTable * sizeof(uint32_t));
}

void HistoryIndex::grow() {
  size_t size = (mask_ + 1) * 2;
  if (table_.size() < size) table_.resize(size);
  mask_ = size - 1;
  std::memset(table_.data(), 0, size * sizeof(uint32_t));
  for (size_t i = 0; i < used_; ++i) table_[slot_of(entries_[i].key)] = static_cast<uint32_t>(i + 1);
}

bool HistoryIndex::add(std::string_view name, INT3 dls) {
  if (full()) return false;
  if (table_.empty()) clear();
  ++records_;
  uint8_t key[13];
  make_key(name, key);
  size_t s = slot_of(key);
  if (table_[s] != 0) return true;  // a later record of a name already indexed
  if (used_ == entries_.size()) entries_.resize(entries_.empty() ? 1024 : entries_.size() * 2);
  Entry& e = entries_[used_];
  std::memcpy(e.key, key, 13);
  put_u24(e.dls, static_cast<uint32_t>(INT3_TO_LONGINT(dls)));
  table_[s] = static_cast<uint32_t>(++used_);
  // Keep the table at most half full.
  if (used_ * 2 > mask_ + 1) grow();
  return true;
}

bool HistoryIndex::find(std::string_view name, INT3* dls) const {
  if (used_ == 0) return false;
  uint8_t key[13];
  make_key(name, key);
  size_t s = slot_of(key);
  if (table_[s] == 0) return false;
  *dls = int3_from_u24(get_u24(entries_[table_[s] - 1].dls));
  return true;
}

}  // namespace zorvane
