// Running one contestant's program for one task: every test of the task in a fresh sandbox
// box, leaving in the working directory the output TASK.ki<c> (after a normal end only) and
// the time record TASK.st<c> that the checker reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/run_config.h"
#include "tools/contest/runner/run_made.h"
#include "tools/contest/runner/sandbox.h"

namespace contest {

struct TestRun {
  int test = 0;
  std::int32_t ticks = 0;
  std::int32_t status = 0;
  std::string problem;  // the runner's own failure, when the status is a sandbox failure
  std::optional<SandboxOutcome> sandbox;  // how the program ran, when the sandbox ran it
};

struct ContestantRun {
  std::string not_run;  // why no test ran ("no TASK.exe"); empty when they ran
  std::vector<TestRun> tests;
  std::vector<std::string> problems;  // the runner's, one line each
  bool interrupted = false;           // stopped by Ctrl-C or SIGTERM before its last test
  int kept = 0;                       // tests up to date, not run again
};

// Runs the tests that `kept` does not mark up to date (kept[test - 1]), keeping the files of
// those it marks. Removes the output, time record and run record of each test to run before the
// first test runs, so that a run stopped halfway leaves no records of an earlier run beside its
// own, once `made` no longer vouches for them; each test that ended is added to `made`. Once
// the process module is told to stop (an interrupt), no further test runs and none is recorded.
ContestantRun RunContestant(const TaskEntry& task, const std::string& contest_dir,
                            const RunConfig& config, IoMode io, const std::string& work_dir,
                            SandboxSlot& slot, std::optional<int> cpu, RunMade& made,
                            const std::vector<bool>& kept);

// "WORK: TASK test C: N ticks, WORDS", the console line of one test.
std::string TestRunLine(const std::string& work_dir, const TaskEntry& task, const TestRun& run);

}  // namespace contest
