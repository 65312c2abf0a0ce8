#include "dos/board_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_end.h"
#include "tests/support/fake_host.h"
#include "tests/support/fault_host.h"

namespace zorvane {
namespace {

// A lock another run holds is tried again every 50 ms until the wait is
// over on the host's steady clock (the fake's runs only while it sleeps),
// and taken as soon as the other run lets go.
TEST(BoardLock, WaitsAtLeastTheSecondsAskedOnTheSteadyClock) {
  struct Case {
    unsigned wait_seconds;
    int freed_at_try;  // the try at which the other run has let go (0: never)
    DosError want;
    uint64_t waited_ms;
    int tries;
  };
  const Case cases[] = {
      {0, 0, kDosAccessDenied, 0, 1},       // no wait: one try
      {0, 2, kDosAccessDenied, 0, 1},
      {3, 0, kDosAccessDenied, 3000, 61},   // every 50 ms for 3 s, after the first try
      {3, 4, kDosOk, 150, 4},
      {1, 21, kDosOk, 1000, 21},            // the try at the end of the wait still counts
      {1, 22, kDosAccessDenied, 1000, 21},  // let go just too late
  };
  for (const Case& c : cases) {
    FakeHost fake;
    fake.put_file("/board/CONFIG.BBS", "config");
    fake.lock_error = EWOULDBLOCK;
    FaultHost fh(fake);
    int tries = 0;
    fh.before_op = [&](long, HostOp op) {
      if (op == HostOp::kLock && ++tries == c.freed_at_try) fake.lock_error = 0;
    };
    ScopedHost scope(&fh);
    const uint64_t start = fake.steady;
    BoardLock lock;
    DosError got = kDosOk;
    Site site = Site::kNone;
    try {
      lock.take("/board/CONFIG.BBS", c.wait_seconds, "zorvane");
    } catch (const RunEnd& end) {
      got = end.error;
      site = end.site;
    }
    EXPECT_EQ(got, c.want) << c.wait_seconds << " " << c.freed_at_try;
    EXPECT_EQ(site, c.want == kDosOk ? Site::kNone : Site::kHistoryLock);
    EXPECT_EQ(fake.steady - start, c.waited_ms) << c.wait_seconds << " " << c.freed_at_try;
    EXPECT_EQ(tries, c.tries) << c.wait_seconds << " " << c.freed_at_try;
    // The wait is announced once, with the seconds it lasts at least.
    EXPECT_NE(fh.captured_err.find("zorvane: warning: the board (/board) is locked by another process; waiting up to " +
                                   std::to_string(c.wait_seconds) + " s (ZORVANE_LOCK_WAIT)\n"),
              std::string::npos)
        << fh.captured_err;
  }
}

}  // namespace
}  // namespace zorvane
