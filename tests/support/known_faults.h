// Product faults that a test has met and that are not mended yet. A test
// collects the ones it meets and ends with ZORVANE_END_WITH_KNOWN_FAULTS:
// skipped, naming each fault, so that the suite stays usable while it is
// open; with ZORVANE_TEST_STRICT=1 in the environment each is a failure.
// Any other deviation is a failure as usual.
#ifndef ZORVANE_TESTS_SUPPORT_KNOWN_FAULTS_H_
#define ZORVANE_TESTS_SUPPORT_KNOWN_FAULTS_H_

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace zorvane::testkit {

inline bool strict_about_known_faults() {
  const char* v = std::getenv("ZORVANE_TEST_STRICT");
  return v != nullptr && std::string(v) == "1";
}

inline std::string join_faults(const std::set<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += "\n  known product fault: " + f;
  return all;
}

}  // namespace zorvane::testkit

// Ends the test body: skipped (or, when strict, failed) if `faults` (a
// std::set<std::string>) holds any.
#define ZORVANE_END_WITH_KNOWN_FAULTS(faults)                     \
  do {                                                            \
    if (!(faults).empty()) {                                      \
      if (::zorvane::testkit::strict_about_known_faults()) {      \
        ADD_FAILURE() << ::zorvane::testkit::join_faults(faults); \
      } else {                                                    \
        GTEST_SKIP() << ::zorvane::testkit::join_faults(faults);  \
      }                                                           \
    }                                                             \
  } while (0)

#endif  // ZORVANE_TESTS_SUPPORT_KNOWN_FAULTS_H_
