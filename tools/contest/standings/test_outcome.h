// What happened in one test of one grade file, as the jury's overview marks it: every question
// correct, some, none, or the test never judged, and why: how the run ended (from the time
// record's status the checker kept and the runner's run record), a jury or runner file that
// was missing, or a program that is missing or did not compile.
#pragma once

#include <optional>
#include <string_view>

#include "tools/contest/grading/grade_sheet.h"
#include "tools/contest/runner/run_record.h"

namespace contest {

enum class TestOutcome {
  kAllCorrect,
  kSomeCorrect,
  kNoneCorrect,
  kCpuTimeLimit,
  kWallClockLimit,
  kMemoryLimit,
  kOutputLimit,
  kCrash,     // ended by a signal
  kExitCode,  // ended with an exit code other than 0
  kNoOutput,  // ended normally, but left no output file
  kRunnerFailure,
  kTestError,  // "TEST ERROR": a missing time record, test input or expected output
  kCompileError,
  kNoProgram,
};

struct OutcomeNames {
  TestOutcome outcome;
  std::string_view word;    // in the exports: "cpu-time-limit"
  std::string_view css;     // the overview cell's class
  std::string_view mark;    // the overview cell's text, when it is not the points (HTML)
  std::string_view legend;  // for people: "CPU time limit"
};

// Every outcome, in the order of the legend.
extern const OutcomeNames kOutcomeNames[14];
const OutcomeNames& NamesOf(TestOutcome outcome);

// `run` is the test's run record, when the runner left one; `compile_error` whether the
// program is missing because it did not compile.
TestOutcome OutcomeOf(const GradeSheet& sheet, int test, const std::optional<RunRecord>& run,
                      bool compile_error);

// The messages a checker records on question 1 when it does not judge a test (or a task).
bool IsTestError(std::string_view message);
bool IsMissingProgram(std::string_view message);
bool IsOverTimeLimit(std::string_view message);
bool IsNoOutput(std::string_view message);

// A run time that holds the status of a run the runner itself could not make.
bool IsRunnerFailure(std::string_view time_text);

}  // namespace contest
