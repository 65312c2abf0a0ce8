#include "report/html_report.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvane {
namespace {

// The board's bytes as text of the page: nothing of them is markup, every
// byte shows as a character (CP437 as UTF-8, control bytes as U+FFFD), and
// colour codes are gone before anything is escaped.
TEST(HtmlReport, BoardTextsBecomePageText) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"", ""},
      {"DOOM.ZIP", "DOOM.ZIP"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror='a()'>", "&quot;&gt;&lt;img src=x onerror=&#39;a()&#39;&gt;"},
      {"&amp; &#60;", "&amp;amp; &amp;#60;"},
      {"\x80\xB0\xE1\xFF", "\xC3\x87\xE2\x96\x91\xC3\x9F\xC2\xA0"},  // Ç ░ ß and the no-break space
      {std::string("a\x01" "b\x1B[31m\x7F\x00", 10), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD[31m\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\\YEyellow\\NO <b>", "yellow &lt;b&gt;"},
      {"\\<<<", "&lt;"},  // a code is the backslash and the two bytes after it
      {"end\\", "end"},
  };
  for (const Case& c : cases) EXPECT_EQ(html_text(c.in), c.want) << c.in;
}

// The time of the run in the page's footer, with its distance from UTC
// either way, as <time> gives it to a reader and a program.
TEST(HtmlReport, TheFooterGivesTheTimeOfTheRunWithItsZone) {
  struct Case {
    HostDateTime made;
    std::string want;
  };
  const Case cases[] = {
      {{{2026, 12, 22}, 9, 5, 3, 60},
       "<time datetime=\"2026-12-22T09:05:03+01:00\">2026-12-22 at 09:05:03 (UTC+01:00)</time>"},
      {{{1999, 1, 2}, 23, 59, 59, -570},
       "<time datetime=\"1999-01-02T23:59:59-09:30\">1999-01-02 at 23:59:59 (UTC-09:30)</time>"},
      {{{2026, 6, 1}, 0, 0, 0, 0},
       "<time datetime=\"2026-06-01T00:00:00+00:00\">2026-06-01 at 00:00:00 (UTC+00:00)</time>"},
  };
  for (const Case& c : cases) {
    const std::string page_end = html_page_end(c.made, "zorvane", true);
    EXPECT_NE(page_end.find(c.want), std::string::npos) << page_end;
  }
  EXPECT_NE(html_page_end({}, "zorvane", false).find("No report"), std::string::npos);
}

}  // namespace
}  // namespace zorvane
