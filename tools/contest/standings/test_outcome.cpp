/*
 * Sorts each test of a grade sheet into one outcome and maps outcomes to their display names.
 * OutcomeOf reads the checker's message on question 1 first. If that says there was no output, the
 * stored run time, which may hold a status instead of seconds, and the optional run record tell
 * how the run ended. Points are counted only when none of these messages matched.
 */
#include "tools/contest/standings/test_outcome.h"

#include <cstdint>

#include "testlib/messages.h"
#include "tools/contest/runner/time_record.h"

namespace contest {

// Matches a prefix, so further text may follow it; the three predicates below need the whole
// message to be equal.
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

// A new outcome needs an entry here and a larger size both here and in the header's declaration.
// The marks are HTML already, such as the entities for no output and no program.
const OutcomeNames kOutcomeNames[14] = {
    {TestOutcome::kAllCorrect, "all-correct", "all", "", "every question correct"},
    {TestOutcome::kSomeCorrect, "some-correct", "some", "", "partly right: some questions correct"},
    {TestOutcome::kNoneCorrect, "none-correct", "none", "", "wrong: no question correct"},
    {TestOutcome::kCpuTimeLimit, "cpu-time-limit", "time", "TL", "CPU time limit"},
    {TestOutcome::kWallClockLimit, "wall-clock-limit", "wall", "WL",
     "wall-clock limit (the program waited)"},
    {TestOutcome::kMemoryLimit, "memory-limit", "memory", "ML", "memory limit"},
    {TestOutcome::kOutputLimit, "output-limit", "output-limit", "OL", "output limit"},
    {TestOutcome::kCrash, "crash", "crash", "SG", "crash: ended by a signal"},
    {TestOutcome::kExitCode, "exit-code", "exit-code", "EX",
     "ended with an exit code other than 0"},
    {TestOutcome::kNoOutput, "no-output", "no-output", "&#8709;", "no output"},
    {TestOutcome::kRunnerFailure, "runner-failure", "runner-failure", "RF",
     "the runner could not run the program"},
    {TestOutcome::kTestError, "test-error", "test-error", "!",
     "TEST ERROR: a jury or runner file is missing"},
    {TestOutcome::kCompileError, "compile-error", "compile-error", "CE", "did not compile"},
    {TestOutcome::kNoProgram, "no-program", "no-program", "&#8211;", "no program"},
};

// Searches by the outcome field rather than by index, so the table's order need not follow the
// enum's.
const OutcomeNames& NamesOf(TestOutcome outcome) {
  for (const OutcomeNames& names : kOutcomeNames) {
    if (names.outcome == outcome) return names;
  }
  return kOutcomeNames[0];  // every outcome has its entry above
}

namespace {

// A run that ended abnormally left no output, so the checker says "no output"; the status it
// kept as the run time, and the run record, say how the run ended.
TestOutcome AbnormalEnd(std::int32_t status, const std::optional<RunRecord>& run) {
  if (status == kStatusMemoryLimit) return TestOutcome::kMemoryLimit;
  if (status == kStatusOutputLimit) return TestOutcome::kOutputLimit;
  if (status == kStatusSandboxFailure) return TestOutcome::kRunnerFailure;
  // Signal n is held as the base minus n, so 1 to 64 below the base count as a crash; exit codes
  // use their own base in the same way, from 1 to 255.
  if (status <= kStatusSignalBase - 1 && status >= kStatusSignalBase - 64) {
    return TestOutcome::kCrash;
  }
  if (status <= kStatusExitCodeBase - 1 && status >= kStatusExitCodeBase - 255) {
    return TestOutcome::kExitCode;
  }
  // Reached when the status explains nothing, as with the 0 passed for an ordinary run time; only
  // the record can then still show an output limit.
  if (run && run->limit == RunRecord::Limit::kOutput) return TestOutcome::kOutputLimit;
  return TestOutcome::kNoOutput;
}

}  // namespace

TestOutcome OutcomeOf(const GradeSheet& sheet, int test, const std::optional<RunRecord>& run,
                      bool compile_error) {
  // A missing program ends the run before the first test: no test was judged.
  if (sheet.tests >= 1 && sheet.questions >= 1 && IsMissingProgram(sheet.messages[1][1])) {
    return compile_error ? TestOutcome::kCompileError : TestOutcome::kNoProgram;
  }
  const std::string& first = sheet.messages[1][test];
  if (IsTestError(first)) return TestOutcome::kTestError;
  if (IsOverTimeLimit(first)) {
    // Without a run record the two time limits can't be told apart, and the CPU limit is reported.
    return run && run->limit == RunRecord::Limit::kWallClock ? TestOutcome::kWallClockLimit
                                                             : TestOutcome::kCpuTimeLimit;
  }
  if (IsNoOutput(first)) {
    const double time = TimeTextSeconds(sheet.times[test]);
    // The range is checked before the cast because converting a double that does not fit is
    // undefined. A time of 0.25 is passed as 0.
    return AbnormalEnd(time < 0 && time >= INT32_MIN ? static_cast<std::int32_t>(time) : 0, run);
  }
  int correct = 0;
  // Points of zero or below count as not correct: 2, 0 and 1 on three questions give two correct,
  // hence kSomeCorrect.
  for (int q = 1; q <= sheet.questions; ++q) correct += sheet.points[q][test] > 0 ? 1 : 0;
  if (correct == sheet.questions) return TestOutcome::kAllCorrect;
  return correct == 0 ? TestOutcome::kNoneCorrect : TestOutcome::kSomeCorrect;
}

}  // namespace contest
