/*
 * Fills in what the standings hold beyond the grades: first the checker's name of each task, then,
 * several contestants at a time, the details of their tests. A contestant's working directory is
 * found by position, so both lists must be in the same order, and its results must already hold an
 * entry per task.
 */
#include "tools/contest/standings/run_details.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/parallel.h"
#include "tools/contest/grading/installation.h"
#include "tools/contest/runner/job_manifest.h"
#include "tools/contest/standings/test_outcome.h"

namespace contest {

namespace {

std::vector<TestDetails> TaskDetails(const Standings& standings, std::size_t task_index,
                                     const TaskResult& result, const std::string& work_dir) {
  const TaskEntry& task = standings.tasks[task_index];
  std::vector<TestDetails> tests;
  // The empty list is still pushed by the caller, so that later tasks keep their index in
  // `details`.
  if (!result.sheet) return tests;
  const std::string host = VerifiedRunHost(task, work_dir);
  for (int t = 1; t <= result.sheet->tests; ++t) {
    TestDetails& details = tests.emplace_back();
    details.run = ReadRunRecord(work_dir, task, t);
    details.host = host;
    const TestOutcome outcome =
        OutcomeOf(*result.sheet, t, details.run, !result.compile_log.empty());
    // Only a judged test that lost points gets a diff; a crash or a limit does not.
    if (outcome == TestOutcome::kNoneCorrect || outcome == TestOutcome::kSomeCorrect) {
      std::optional<OutputDiff> diff =
          DiffOutputs(InDirectory(work_dir, TestFileName(task, ".ki", t)),
                      standings.contest_dir + TestFileName(task, ".ki", t));
      if (diff) details.diff = std::make_shared<const OutputDiff>(std::move(*diff));
    }
  }
  return tests;
}

}  // namespace

void CollectRunDetails(Standings& standings, const std::vector<std::string>& work_dirs,
                       int workers) {
  ContestDescription description;
  description.directory = standings.contest_dir;
  description.tasks = standings.tasks;
  standings.checkers.clear();
  for (const TaskEntry& task : standings.tasks) {
    standings.checkers.push_back(FindProgram(description, task).checker);
  }
  // Each contestant's files are read on their own: a large contest's hundreds of thousands of
  // small reads wait on the file system, not the processor.
  const std::size_t count = std::min(standings.contestants.size(), work_dirs.size());
  RunParallel(
      count, workers,
      [&](std::size_t c) {
        // Each call writes only its own contestant and just reads the tasks and the contest
        // directory, so no lock is needed.
        ContestantResults& contestant = standings.contestants[c];
        contestant.details.clear();
        for (std::size_t task = 0; task < standings.tasks.size(); ++task) {
          contestant.details.push_back(
              TaskDetails(standings, task, contestant.results[task], work_dirs[c]));
        }
      },
      "collecting");
}

}  // namespace contest
