// Dates as the reports print them: MM-DD-YY, each field the two decimal
// digits of its value modulo 100 (years of 2000 and later, stored by the
// board as 100 and more, print as two digits too).
#ifndef ZORVANE_BASE_DATES_H_
#define ZORVANE_BASE_DATES_H_

#include <string>

namespace zorvane {

std::string mm_dd_yy(int month, int day, int year);

}  // namespace zorvane

#endif  // ZORVANE_BASE_DATES_H_
