/*
 * Weights each cell of a grade sheet by the task's maximum for that cell and sums the products,
 * with questions and tests counted from 1.
 */
#include "tools/contest/grading/scoring.h"

namespace contest {

int EarnedPoints(const TaskEntry& task, const GradeSheet& sheet, int question, int test) {
  return sheet.points[question][test] * task.max_points[question][test];
}

int EarnedTotal(const TaskEntry& task, const GradeSheet& sheet) {
  int total = 0;
  for (int q = 1; q <= sheet.questions; ++q) {
    for (int t = 1; t <= sheet.tests; ++t) total += EarnedPoints(task, sheet, q, t);
  }
  return total;
}

}  // namespace contest
