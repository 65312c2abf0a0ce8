// The manual page lists exactly the location codes of the fatal error line
// that the program has, so a user can look up any code it prints.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "base/sites.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

std::string code_of(Site site) {
  auto v = static_cast<uint32_t>(site);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", static_cast<unsigned>(v >> 16),
                static_cast<unsigned>(v & 0xFFFF));
  return buf;
}

// The text of a site description as the page writes it (minus signs escaped).
std::string man_text(const std::string& what) {
  std::string out;
  for (char c : what) {
    if (c == '-') out += "\\-";
    else if (c == '\\') out += "\\e";
    else out += c;
  }
  return out;
}

TEST(ManPage, ListsEveryLocationCodeAndNoOther) {
  std::string page = testkit::read_file(ZORVANE_MAN_PAGE);
  ASSERT_FALSE(page.empty()) << ZORVANE_MAN_PAGE;

  std::set<std::string> known;
  std::string missing;
  for (int i = 0; i < kSiteCount; ++i) {
    std::string code = code_of(kSiteTable[i].site);
    known.insert(code);
    if (page.find(".B " + code + "\n") == std::string::npos) {
      missing += ".TQ\n.B " + code + "\n" + man_text(kSiteTable[i].what) + "\n";
    }
  }
  EXPECT_TRUE(missing.empty()) << "add these to DIAGNOSTICS in man/zorvane.1:\n" << missing;

  // Every code the page names (in the table or in its examples) exists.
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (size_t i = 0; i + 9 <= page.size(); ++i) {
    bool is_code = page[i + 4] == ':' && (i == 0 || !word(page[i - 1])) &&
                   (i + 9 == page.size() || !word(page[i + 9]));
    for (size_t k = 0; is_code && k < 9; ++k) is_code = k == 4 || hex(page[i + k]);
    if (is_code) {
      std::string code = page.substr(i, 9);
      EXPECT_TRUE(known.count(code)) << "man page names unknown location " << code;
    }
  }
}

}  // namespace
}  // namespace zorvane
