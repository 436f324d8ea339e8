// How the tabulator scores a grade file. A checker records 1 point for a correct question and 0
// otherwise; the grade file carries no maximum. verseny.dat gives each question of each test
// its maximum, so a question earns its grade-file points times that maximum: a correct
// question earns its maximum, a wrong one nothing.
#pragma once

#include "tools/contest/files/description.h"
#include "tools/contest/grading/grade_sheet.h"

namespace contest {

int EarnedPoints(const TaskEntry& task, const GradeSheet& sheet, int question, int test);

// Summed over the sheet's questions and tests.
int EarnedTotal(const TaskEntry& task, const GradeSheet& sheet);

}  // namespace contest
