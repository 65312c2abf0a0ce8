#include "stats/ranking.h"

#include <algorithm>

namespace zorvane {

namespace {

// ADD_TO_REPORT for a count that may rank: finds its place and inserts it.
// Kept out of line so that the common early return costs no register saves.
[[gnu::noinline]] void place_in_report(REPORT_TYPE& REPORT, uint8_t COUNT, std::string_view NAME,
                                       std::string_view DESC, INT3 DLS, bool OFFLINE,
                                       DATEREC DATE, uint16_t LEN) {
  for (uint8_t I = 1; I <= REPORT.NUM; ++I) {
    if (COMPARE_INT3(DLS, K_GREATER, REPORT.NAMES[I - 1].DLS)) {
      INSERT_REPORT(REPORT, COUNT, NAME, DESC, DLS, OFFLINE, DATE, LEN, I);
      return;
    }
  }
  if (REPORT.NUM != COUNT) {
    INSERT_REPORT(REPORT, COUNT, NAME, DESC, DLS, OFFLINE, DATE, LEN, static_cast<uint8_t>(REPORT.NUM + 1));
  }
}

}  // namespace

void ADD_TO_REPORT(REPORT_TYPE& REPORT, uint8_t COUNT, std::string_view NAME, std::string_view DESC, INT3 DLS,
                   bool OFFLINE, DATEREC DATE, uint16_t LEN) {
  if (!may_rank(REPORT, COUNT, DLS)) return;
  place_in_report(REPORT, COUNT, NAME, DESC, DLS, OFFLINE, DATE, LEN);
}

void INSERT_REPORT(REPORT_TYPE& REPORT, uint8_t COUNT, std::string_view NAME, std::string_view DESC, INT3 DLS,
                   bool OFFLINE, DATEREC DATE, uint16_t LEN, uint8_t AT) {
  if (AT > COUNT || AT < 1 || AT > K_ENTRY_MAX) return;
  if (AT <= REPORT.NUM) SHUFFLE(REPORT, AT);
  REPORT_ENTRY& e = REPORT.NAMES[AT - 1];
  e.NAME.assign(NAME);
  e.DESC.assign(DESC);
  e.DLS = DLS;
  e.OFFLINE = OFFLINE;
  e.DATE = DATE;
  e.LEN = LEN;
  if (REPORT.NUM < COUNT) ++REPORT.NUM;
}

void SHUFFLE(REPORT_TYPE& REPORT, uint8_t AT) {
  if (AT < 1 || AT > REPORT.NUM) return;
  // Entries AT..NUM move to AT+1..NUM+1; one that would pass slot 100 is dropped.
  size_t last = std::min<size_t>(REPORT.NUM, K_ENTRY_MAX - 1);
  if (last < AT) return;
  std::copy_backward(REPORT.NAMES.begin() + (AT - 1), REPORT.NAMES.begin() + last,
                     REPORT.NAMES.begin() + last + 1);
}

}  // namespace zorvane
