// The manual page lists exactly the location codes of the fatal error line
// that the program has, so a user can look up any code it prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "platform/sites.h"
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
  std::regex code_re("\\b[0-9A-F]{4}:[0-9A-F]{4}\\b");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), code_re);
       it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(known.count(it->str())) << "man page names unknown location " << it->str();
  }
}

}  // namespace
}  // namespace zorvane
