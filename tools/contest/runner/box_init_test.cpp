/*
 * Feeds whole and malformed report lines to the parser and checks first whether each was read,
 * then its kind and value.
 */
#include "tools/contest/runner/box_init.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

TEST(ProgramEnd, IsReadFromTheReportExactly) {
  struct Case {
    const char* report;
    bool read;
    bool signalled;
    int value;
  };
  // The rows that must fail break one rule each: no text, no newline, no digits, a space after the
  // number, an unknown prefix.
  const Case cases[] = {
      {"exited 0\n", true, false, 0},
      {"exited 137\n", true, false, 137},
      {"signalled 9\n", true, true, 9},
      {"exited 153\n", true, false, 153},
      {"", false, false, 0},
      {"exited 3", false, false, 0},
      {"exited x\n", false, false, 0},
      {"signalled 9 \n", false, false, 0},
      {"killed 9\n", false, false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<ProgramEnd> end = ParseProgramEnd(c.report);
    ASSERT_EQ(end.has_value(), c.read) << c.report;
    if (!end) continue;
    EXPECT_EQ(end->signalled, c.signalled) << c.report;
    EXPECT_EQ(end->value, c.value) << c.report;
  }
}

}  // namespace
}  // namespace contest
