/*
 * Tells for each pair of working directory and task whether its run and its grade are current, and
 * prints the commands that would catch up the rest. RunStatus reads the contest description,
 * checks the directories and the task asked for, then walks the pairs; PairWords judges one pair
 * and returns its words with the step it needs. Those steps gather in one OutOfDate object, which
 * decides the closing text and the exit code. Errors found before the walk go to standard error
 * and return 2.
 */
#include "tools/contest/cli/status.h"

#include <filesystem>
#include <iostream>

#include "tools/contest/cli/pair_state.h"
#include "tools/contest/files/description.h"
#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/work_places.h"
#include "tools/contest/grading/job.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// The words for one pair, and what brings it up to date.
std::pair<std::string, CatchUp> PairWords(const ContestBasis& basis, std::size_t t,
                                          const TaskEntry& task, const std::string& work_dir) {
  // The run is judged before the grade, so a pair whose run is stale asks for a new run and its
  // grade is not looked at.
  const RunState run = basis.RunOf(t, work_dir);
  if (run.kind == RunState::Kind::kStale) {
    return {"out of date: " + FirstReason(run.why), CatchUp::kRun};
  }
  // No record alone does not mean "not run": the program must be there and the first test's time
  // record absent. Other pairs without a record go on to the grade check.
  if (run.kind == RunState::Kind::kNoRecord &&
      IsPlainFile(InDirectory(work_dir, task.name + ".exe")) &&
      !IsPlainFile(InDirectory(work_dir, TestFileName(task, ".st", 1)))) {
    return {"not run", CatchUp::kRun};
  }
  TaskResult result = CollectResult(task, work_dir);
  const GradeState grade = StateOfGrade(basis.store(), task, basis.Jury(t), work_dir, result);
  if (grade.kind == GradeState::Kind::kNoRecord) return {"not graded", CatchUp::kGrade};
  if (grade.kind == GradeState::Kind::kStale) {
    return {"out of date: " + FirstReason(grade.why), CatchUp::kGrade};
  }
  // A pair can be current and still have no grade sheet; it needs no step, so RunStatus counts it
  // as up to date.
  if (!result.sheet) return {"up to date, not graded: " + result.not_graded, CatchUp::kNone};
  return {"up to date", CatchUp::kNone};
}

}  // namespace

int RunStatus(const StatusOptions& options) {
  const ContestDescription description =
      ReadContestDescription(fs::absolute(options.contest_dir).string());
  if (description.error) {
    std::cerr << "contest status: " << DescribeDescriptionError(*description.error) << "\n";
    return 2;
  }
  if (!CheckWorkDirs("status", options.work_dirs, description)) return 2;
  const TaskEntry* only = options.task ? description.Find(*options.task) : nullptr;
  if (options.task && only == nullptr) {
    std::cerr << "contest status: verseny.dat has no task " << *options.task << "\n";
    return 2;
  }
  const ContestBasis basis(description, std::nullopt);
  OutOfDate stale;
  std::size_t pairs = 0;
  std::size_t current = 0;
  for (const std::string& dir : options.work_dirs) {
    for (std::size_t t = 0; t < description.tasks.size(); ++t) {
      const TaskEntry& task = description.tasks[t];
      // Other tasks are skipped inside the loop, not filtered out before it, because t must remain
      // the index into description.tasks that PairWords gives to the basis. Comparing addresses
      // works as only points into that same vector.
      if (only != nullptr && only != &task) continue;
      const auto [words, step] = PairWords(basis, t, task, dir);
      std::cout << dir << " " << task.name << ": " << words << "\n";
      stale.Add(step, task.name, dir);
      ++pairs;
      current += step == CatchUp::kNone ? 1 : 0;
    }
  }
  std::cout << current << " of " << pairs << (pairs == 1 ? " pair" : " pairs") << " up to date";
  if (stale.Empty()) {
    std::cout << ".\n";
    return 0;
  }
  std::cout << "; to bring the others up to date:\n";
  for (const std::string& command : stale.Commands(options.contest_dir, options.output_dir)) {
    std::cout << "  " << command << "\n";
  }
  return 1;
}

}  // namespace contest
