// The tables of a result: every question and test its own cell, at any size a task may have.
#include "tools/contest/grading/test_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace contest {
namespace {

TEST(TestTables, EveryQuestionAndTestIsItsOwnCell) {
  const struct {
    int questions;
    int tests;
  } sizes[] = {{1, 1}, {1, 3}, {3, 1}, {2, 7}, {3, 20}};
  for (const auto& size : sizes) {
    ByQuestionAndTest<std::string> table(size.questions, size.tests);
    for (int q = 1; q <= size.questions; ++q) {
      for (int t = 1; t <= size.tests; ++t)
        table[q][t] = std::to_string(q) + "." + std::to_string(t);
    }
    const ByQuestionAndTest<std::string>& read = table;
    for (int q = 1; q <= size.questions; ++q) {
      for (int t = 1; t <= size.tests; ++t) {
        EXPECT_EQ(read[q][t], std::to_string(q) + "." + std::to_string(t))
            << size.questions << " questions by " << size.tests << " tests";
      }
    }
  }
}

TEST(TestTables, EveryTestIsItsOwnCell) {
  ByTest<int> times(20);
  for (int t = 1; t <= 20; ++t) times[t] = t * 10;
  const ByTest<int>& read = times;
  for (int t = 1; t <= 20; ++t) EXPECT_EQ(read[t], t * 10) << "test " << t;
}

}  // namespace
}  // namespace contest
