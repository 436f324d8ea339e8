#include "tools/contest/grading/scoring.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

// A question earns its grade-file points times its maximum: correct questions their maximum
// (whatever it is), wrong ones nothing, whatever their maximum.
TEST(Scoring, PointsTimesTheMaximum) {
  TaskEntry task;
  task.tests = 3;
  task.questions = 2;
  const std::int16_t maxima[3][4] = {{}, {0, 2, 5, 1}, {0, 3, 0, -4}};
  const int points[3][4] = {{}, {0, 1, 0, 1}, {0, 1, 1, 1}};
  GradeSheet sheet(3, 2);
  for (int q = 1; q <= 2; ++q) {
    for (int t = 1; t <= 3; ++t) {
      task.max_points[q][t] = maxima[q][t];
      sheet.points[q][t] = points[q][t];
    }
  }
  EXPECT_EQ(EarnedPoints(task, sheet, 1, 1), 2);
  EXPECT_EQ(EarnedPoints(task, sheet, 1, 2), 0);
  EXPECT_EQ(EarnedPoints(task, sheet, 2, 1), 3);
  EXPECT_EQ(EarnedPoints(task, sheet, 2, 2), 0);   // a maximum of 0 gives nothing
  EXPECT_EQ(EarnedPoints(task, sheet, 2, 3), -4);  // nor does a negative one add
  EXPECT_EQ(EarnedTotal(task, sheet), 2 + 1 + 3 - 4);
}

}  // namespace
}  // namespace contest
