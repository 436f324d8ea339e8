#include "tools/contest/standings/test_outcome.h"

#include "tools/contest/runner/time_record.h"

namespace contest {

namespace {

constexpr std::string_view kMissingProgramMessage = "HIBA: nincs EXE \xE1llom\xE1ny!";
constexpr std::string_view kTimeLimitMessage = "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";
constexpr std::string_view kNoOutputMessage = "HIBA: Nincs output \xE1llom\xE1ny";

}  // namespace

bool IsTestError(std::string_view message) {
  return message.substr(0, 10) == "TEST ERROR";
}
bool IsMissingProgram(std::string_view message) {
  return message == kMissingProgramMessage;
}
bool IsOverTimeLimit(std::string_view message) {
  return message == kTimeLimitMessage;
}
bool IsNoOutput(std::string_view message) {
  return message == kNoOutputMessage;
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
