// Small value types shared by the board's records: length-prefixed texts of
// a fixed capacity, and dates and times as the board stores them.
#ifndef ZORVANE_BASE_RECORDS_H_
#define ZORVANE_BASE_RECORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zorvane {

// A text of at most N characters; assigning a longer one keeps its first N.
template <size_t N>
struct FixedText {
  uint8_t len = 0;
  std::array<char, N> chars{};

  FixedText() = default;
  FixedText(std::string_view s) { assign(s); }  // NOLINT: texts convert freely
  void assign(std::string_view s) {
    len = static_cast<uint8_t>(s.size() < N ? s.size() : N);
    if (len > 0) std::memcpy(chars.data(), s.data(), len);
  }
  std::string_view view() const { return std::string_view(chars.data(), len); }
  std::string str() const { return std::string(view()); }
  bool operator==(const FixedText& o) const { return view() == o.view(); }
};

struct DateRec {
  uint8_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
};

struct TimeRec {
  uint8_t hour = 0;
  uint8_t min = 0;
};

}  // namespace zorvane

#endif  // ZORVANE_BASE_RECORDS_H_
