// The link judge on the real disk, where the end-to-end tests do not reach:
// a host that cannot read a link (as Windows), and chains too long to follow.
#include "dos/link_trust.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/support/fault_host.h"
#include "tests/support/host_wrapper.h"
#include "tests/support/testkit.h"

namespace zorvane {
namespace {

// The real machine, but read_link says the host cannot tell.
class NoReadLink final : public HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  int read_link(const std::string&, std::string*) override { return ENOSYS; }
};

HostStat lstat_of(const std::string& path) {
  HostStat st;
  EXPECT_EQ(real_host().lstat(path, &st), 0) << path;
  return st;
}

TEST(LinkTrust, AHostThatCannotReadALinkJudgesItsFirstLinkAgainstTheChainsEnd) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to nobody";
  testkit::TempDir dir;
  testkit::write_file(dir.at("ROOTS"), "x");
  ASSERT_EQ(::symlink(dir.at("ROOTS").c_str(), dir.at("HOP").c_str()), 0);
  ASSERT_EQ(::symlink(dir.at("HOP").c_str(), dir.at("LINK").c_str()), 0);
  ASSERT_EQ(::lchown(dir.at("LINK").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::symlink(dir.at("GONE").c_str(), dir.at("DANGLING").c_str()), 0);
  NoReadLink host(real_host());
  ScopedHost scope(&host);
  LinkEnd end;
  std::string why;
  ASSERT_EQ(follow_links(dir.at("LINK"), lstat_of(dir.at("LINK")), &end, &why), kDosOk) << why;
  EXPECT_FALSE(end.dangling);
  EXPECT_TRUE(end.st.is_regular);
  EXPECT_NE(end.refusal.find("a symbolic link owned by "), std::string::npos) << end.refusal;
  EXPECT_NE(end.refusal.find(", owned by root: not followed"), std::string::npos) << end.refusal;

  ASSERT_EQ(follow_links(dir.at("DANGLING"), lstat_of(dir.at("DANGLING")), &end, &why), kDosOk) << why;
  EXPECT_TRUE(end.dangling);
  EXPECT_EQ(end.refusal, "");  // root's own link: only its being a link to nothing counts
}

TEST(LinkTrust, AChainLongerThanTheSystemFollowsIsNotFollowed) {
  testkit::TempDir dir;
  testkit::write_file(dir.at("L0"), "x");
  for (int i = 1; i <= 41; ++i) {
    const std::string from = dir.at("L" + std::to_string(i)), to = "L" + std::to_string(i - 1);  // relative links
    ASSERT_EQ(::symlink(to.c_str(), from.c_str()), 0);
  }
  LinkEnd end;
  std::string why;
  ASSERT_EQ(follow_links(dir.at("L40"), lstat_of(dir.at("L40")), &end, &why), kDosOk) << why;
  EXPECT_EQ(end.refusal, "");
  EXPECT_EQ(end.path, dir.at("L0"));  // relative to each link's folder
  EXPECT_TRUE(end.st.is_regular);
  ASSERT_EQ(follow_links(dir.at("L41"), lstat_of(dir.at("L41")), &end, &why), kDosOk) << why;
  EXPECT_EQ(end.refusal, "a chain of more than 40 symbolic links: not followed");
}

}  // namespace
}  // namespace zorvane
#endif  // _WIN32
