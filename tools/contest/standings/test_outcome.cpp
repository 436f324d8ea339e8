#include "tools/contest/standings/test_outcome.h"

#include "testlib/messages.h"
#include "tools/contest/runner/time_record.h"

namespace contest {

bool IsTestError(std::string_view message) {
  return message.starts_with(testlib::kTestErrorPrefix);
}
bool IsMissingProgram(std::string_view message) {
  return message == testlib::kMissingProgramMessage;
}
bool IsOverTimeLimit(std::string_view message) {
  return message == testlib::kTimeLimitMessage;
}
bool IsNoOutput(std::string_view message) {
  return message == testlib::kNoOutputMessage;
}

bool IsRunnerFailure(std::string_view time_text) {
  return TimeTextSeconds(time_text) == static_cast<std::int32_t>(kStatusSandboxFailure);
}

TestOutcome OutcomeOf(const GradeSheet& sheet, int test) {
  // A missing program ends the run before the first test: no test was judged.
  if (sheet.tests >= 1 && sheet.questions >= 1 && IsMissingProgram(sheet.messages[1][1])) {
    return TestOutcome::kNoProgram;
  }
  const std::string& first = sheet.messages[1][test];
  if (IsTestError(first)) return TestOutcome::kTestError;
  if (IsOverTimeLimit(first)) return TestOutcome::kOverTimeLimit;
  if (IsNoOutput(first)) return TestOutcome::kNoOutput;
  int correct = 0;
  for (int q = 1; q <= sheet.questions; ++q) correct += sheet.points[q][test] > 0 ? 1 : 0;
  if (correct == sheet.questions) return TestOutcome::kAllCorrect;
  return correct == 0 ? TestOutcome::kNoneCorrect : TestOutcome::kSomeCorrect;
}

}  // namespace contest
