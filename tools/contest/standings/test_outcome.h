// What happened in one test of one grade file, as the jury's overview colours it: every
// question correct, some, none, or the test never judged, and why (the run was over the time
// limit, it left no output, a jury or runner file was missing, the program was missing).
#pragma once

#include <string_view>

#include "tools/contest/grading/grade_sheet.h"

namespace contest {

enum class TestOutcome {
  kAllCorrect,
  kSomeCorrect,
  kNoneCorrect,
  kOverTimeLimit,
  kNoOutput,
  kTestError,  // "TEST ERROR": a missing time record, test input or expected output
  kNoProgram,
};

TestOutcome OutcomeOf(const GradeSheet& sheet, int test);

// The messages a checker records on question 1 when it does not judge a test (or a task).
bool IsTestError(std::string_view message);
bool IsMissingProgram(std::string_view message);
bool IsOverTimeLimit(std::string_view message);
bool IsNoOutput(std::string_view message);

// A run time that holds the status of a run the runner itself could not make.
bool IsRunnerFailure(std::string_view time_text);

}  // namespace contest
