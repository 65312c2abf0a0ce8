#include "base/dates.h"

namespace zorvane {

std::string mm_dd_yy(int month, int day, int year) {
  std::string s = "00-00-00";
  auto put = [&s](size_t at, int v) {
    v = ((v % 100) + 100) % 100;  // a negative value (a host date before year 0) too
    s[at] = static_cast<char>('0' + v / 10);
    s[at + 1] = static_cast<char>('0' + v % 10);
  };
  put(0, month);
  put(3, day);
  put(6, year);
  return s;
}

}  // namespace zorvane
