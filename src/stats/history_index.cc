#include "stats/history_index.h"

#include <cstring>
#include <utility>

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
  // Every key bit reaches the low bits that pick the slot (a 64-bit finaliser).
  uint64_t h = a ^ (b * 0x9E3779B97F4A7C15ULL);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

size_t HistoryIndex::slot_of(const Slot* table, size_t mask, const uint8_t* key) const {
  size_t s = static_cast<size_t>(hash(key)) & mask;
  while (table[s].key[0] != kEmpty && std::memcmp(table[s].key, key, 13) != 0) s = (s + 1) & mask;
  return s;
}

void HistoryIndex::empty_table(std::vector<Slot>& table, size_t size) {
  if (table.size() < size) table.resize(size);
  for (size_t i = 0; i < size; ++i) table[i].key[0] = kEmpty;
}

void HistoryIndex::clear(size_t expected) {
  records_ = 0;
  names_ = 0;
  if (expected > cap_) expected = cap_;
  size_t size = kMinTable;
  while (size < expected * 2) size *= 2;
  empty_table(table_, size);
  mask_ = size - 1;
}

void HistoryIndex::grow() {
  size_t size = (mask_ + 1) * 2;
  empty_table(spare_, size);
  for (size_t i = 0; i <= mask_; ++i) {
    if (table_[i].key[0] != kEmpty) spare_[slot_of(spare_.data(), size - 1, table_[i].key)] = table_[i];
  }
  std::swap(table_, spare_);
  mask_ = size - 1;
}

bool HistoryIndex::add(std::string_view name, INT3 dls) {
  if (full()) return false;
  if (table_.empty()) clear();
  ++records_;
  uint8_t key[13];
  make_key(name, key);
  size_t s = slot_of(table_.data(), mask_, key);
  if (table_[s].key[0] != kEmpty) return true;  // a later record of a name already indexed
  std::memcpy(table_[s].key, key, 13);
  put_u24(table_[s].dls, static_cast<uint32_t>(INT3_TO_LONGINT(dls)));
  // Keep the table at most half full.
  if (++names_ * 2 > mask_ + 1) grow();
  return true;
}

bool HistoryIndex::find(std::string_view name, INT3* dls) const {
  if (names_ == 0) return false;
  uint8_t key[13];
  make_key(name, key);
  const Slot& slot = table_[slot_of(table_.data(), mask_, key)];
  if (slot.key[0] == kEmpty) return false;
  *dls = int3_from_u24(get_u24(slot.dls));
  return true;
}

}  // namespace zorvane
