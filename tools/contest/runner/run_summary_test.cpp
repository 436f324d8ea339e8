/*
 * Checks the summary line against runs built by hand, with no program started and no file read.
 * Ran turns pairs of ticks and status into a contestant's run, RunSummary::Add takes several of
 * these, and the whole text of Line is compared, so order, counts, plurals and punctuation are all
 * fixed at once.
 */
#include "tools/contest/runner/run_summary.h"

#include <gtest/gtest.h>

#include "testlib/real6.h"

#include "tools/contest/runner/time_record.h"

namespace contest {
namespace {

TaskEntry TaskOfFiveSeconds(const std::string& name) {
  TaskEntry task;
  task.name = name;
  task.time_limit = testlib::IntegerToReal6(5);
  return task;
}

// Tests are numbered from 1 in the order given. `not_run` stays empty, so such a run never counts
// as a missing program.
ContestantRun Ran(const std::vector<std::pair<std::int32_t, std::int32_t>>& ticks_and_statuses) {
  ContestantRun run;
  int number = 0;
  for (const auto& [ticks, status] : ticks_and_statuses) {
    run.tests.push_back(TestRun{++number, ticks, status, "", {}});
  }
  return run;
}

// Each kind once, counted, in the order of the status table whatever the order of the runs.
TEST(RunSummary, CountsTestsByHowTheyEndedInTheOrderOfTheStatusTable) {
  const TaskEntry boxes = TaskOfFiveSeconds("BOXES");
  // The lowest tick count that is over the limit, so the test sits right on the boundary.
  const std::int32_t over = TicksOverLimit(boxes);
  RunSummary summary;
  // The kinds are scattered over the calls on purpose: signal 11 arrives first but is printed near
  // the end, and the two normal exits come from different calls. The three calls with tests add 3
  // + 2 + 5 = 10, and the missing program adds none.
  summary.Add(boxes, Ran({{3, SignalStatus(11)}, {over, kStatusNormal}, {2, kStatusNormal}}));
  summary.Add(boxes, Ran({{1, ExitCodeStatus(3)}, {0, kStatusSandboxFailure}}));
  ContestantRun missing;
  missing.not_run = "no BOXES.exe";
  summary.Add(boxes, missing);
  summary.Add(boxes, Ran({{4, kStatusOutputLimit},
                          {5, kStatusNormal},
                          {6, ExitCodeStatus(1)},
                          {7, SignalStatus(9)},
                          {8, kStatusMemoryLimit}}));
  EXPECT_EQ(summary.Line(12.345),
            "Ran 10 tests in 12.3 s: 2 normal exit, 1 time limit, 1 memory limit, 1 output "
            "limit, 1 exit code 1, 1 exit code 3, 1 signal 9 (Killed), 1 signal 11 "
            "(Segmentation fault), 1 sandbox failure; 1 program missing.");
}

TEST(RunSummary, OneOrNoneInWords) {
  const TaskEntry boxes = TaskOfFiveSeconds("BOXES");
  RunSummary none;
  EXPECT_EQ(none.Line(0), "Ran 0 tests in 0.0 s.");
  RunSummary one;
  one.Add(boxes, Ran({{1, kStatusNormal}}));
  ContestantRun missing;
  missing.not_run = "no BOXES.exe";
  // The same missing run is added twice and counts twice; the summary does not look for
  // duplicates.
  one.Add(boxes, missing);
  one.Add(boxes, missing);
  EXPECT_EQ(one.Line(0.04), "Ran 1 test in 0.0 s: 1 normal exit; 2 programs missing.");
}

}  // namespace
}  // namespace contest
