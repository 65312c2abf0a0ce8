// Decoding and encoding of the board's binary fields: integers are
// little-endian; a text of capacity n takes n + 1 bytes, a length byte and n
// character bytes. A length byte above the capacity (a damaged file) is cut
// to the capacity, so nothing outside the field is ever read.
#ifndef ZORVANE_BASE_BYTES_H_
#define ZORVANE_BASE_BYTES_H_

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/records.h"

namespace zorvane {

inline uint16_t get_u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t get_u24(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16);
}
// Eight bytes as one word: a single load where the machine is little-endian.
inline uint64_t get_u64(const uint8_t* p) {
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 8);
  } else {
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  }
  return v;
}
template <size_t N>
FixedText<N> get_text(const uint8_t* p) {
  size_t n = p[0] < N ? p[0] : N;
  return FixedText<N>(std::string_view(reinterpret_cast<const char*>(p + 1), n));
}
inline DateRec get_date(const uint8_t* p) { return DateRec{p[0], p[1], p[2]}; }
inline TimeRec get_time(const uint8_t* p) { return TimeRec{p[0], p[1]}; }

inline void put_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}
inline void put_u64(uint8_t* p, uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 8);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}
// Writes a text field of capacity n (n + 1 bytes), cutting the text to n.
inline void put_text(uint8_t* p, size_t n, std::string_view s) {
  size_t len = s.size() < n ? s.size() : n;
  p[0] = static_cast<uint8_t>(len);
  for (size_t i = 0; i < len; ++i) p[1 + i] = static_cast<uint8_t>(s[i]);
  for (size_t i = len; i < n; ++i) p[1 + i] = 0;
}

}  // namespace zorvane

#endif  // ZORVANE_BASE_BYTES_H_
