#include "report/json_report.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvane {
namespace {

// The board's bytes as JSON strings: printable ASCII as it is (quotes and
// backslashes escaped), CP437 as UTF-8, control bytes as \u00XX (also those
// JSON has short escapes for), colour codes gone.
TEST(JsonReport, BoardTextsBecomeJsonStrings) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"Doom <II> & \"more\" 'x'", R"("Doom <II> & \"more\" 'x'")"},
      {"\\YEyellow\\NO text", R"("yellow text")"},
      {"a/b", R"("a/b")"},
      {"tab\there\nnew\rcr\bbs\ffeed", R"("tab\u0009here\u000anew\u000dcr\u0008bs\u000cfeed")"},
      {std::string("\x1b[31mred\x00\x7F", 10), R"("\u001b[31mred\u0000\u007f")"},
      {"\x80\xB0\xE1\xFF", "\"\xC3\x87\xE2\x96\x91\xC3\x9F\xC2\xA0\""},  // Ç ░ ß and the no-break space
      {"\x01\"\x02", R"("\u0001\"\u0002")"},
      {"end\\", R"("end")"},  // a backslash at the end goes as strip_color takes it
  };
  for (const Case& c : cases) EXPECT_EQ(json_text(c.in), c.want) << c.in;
  // A path keeps its backslashes.
  EXPECT_EQ(json_string("C:\\FILES\\GAMES\\GAMES.DIR"), R"("C:\\FILES\\GAMES\\GAMES.DIR")");
}

TEST(JsonReport, StoredDatesAreCalendarDatesOnlyWhenReal) {
  struct Case {
    DateRec stored;
    std::string want;  // "" for none
  };
  const Case cases[] = {
      {{94, 7, 19}, "1994-07-19"}, {{100, 2, 29}, "2000-02-29"}, {{0, 2, 29}, ""},  // 1900 had no 29th
      {{96, 2, 29}, "1996-02-29"}, {{97, 2, 29}, ""},           {{90, 4, 31}, ""},
      {{90, 12, 31}, "1990-12-31"}, {{90, 13, 1}, ""},          {{90, 0, 1}, ""},
      {{90, 1, 0}, ""},             {{0, 0, 0}, ""},            {{255, 1, 1}, "2155-01-01"},
  };
  for (const Case& c : cases) {
    std::optional<CalendarDate> got = calendar_date(c.stored);
    std::string text = got ? iso_date(got->year, got->month, got->day) : "";
    EXPECT_EQ(text, c.want) << int{c.stored.year} << "-" << int{c.stored.month} << "-" << int{c.stored.day};
  }
}

TEST(JsonReport, TheRunsTimeCarriesItsDistanceFromUtc) {
  EXPECT_EQ(iso_date_time({{2026, 12, 25}, 4, 30, 0, 60}), "2026-12-25T04:30:00+01:00");
  EXPECT_EQ(iso_date_time({{2027, 1, 2}, 23, 5, 9, 0}), "2027-01-02T23:05:09+00:00");
  EXPECT_EQ(iso_date_time({{1999, 7, 4}, 0, 0, 59, -570}), "1999-07-04T00:00:59-09:30");
  EXPECT_EQ(iso_date_time({{2026, 3, 1}, 12, 0, 0, 345}), "2026-03-01T12:00:00+05:45");
}

}  // namespace
}  // namespace zorvane
