/*
 * Goes through the contest task by task and, within each task, through the working directories,
 * pairing the result collected there with its grading basis and recording both.
 */
#include "bench/grade_records.h"

#include <filesystem>
#include <iostream>

#include "tools/contest/files/description.h"
#include "tools/contest/files/record_store.h"
#include "tools/contest/grading/grade_made.h"
#include "tools/contest/grading/installation.h"
#include "tools/contest/grading/job.h"

namespace bench {

bool RecordGrades(const std::string& contest_dir, const std::vector<std::string>& work_dirs) {
  const contest::ContestDescription description =
      contest::ReadContestDescription(std::filesystem::absolute(contest_dir).string());
  const contest::RecordStore store(description.directory);
  for (const contest::TaskEntry& task : description.tasks) {
    // Depends only on the contest and the task, so it is made once and shared by all the working
    // directories.
    const contest::MadeItems jury =
        contest::GradeJuryBasis(description, task, contest::FindProgram(description, task));
    for (const std::string& dir : work_dirs) {
      contest::TaskResult result = contest::CollectResult(task, dir);
      // The first failure ends the whole call; grades recorded before it are not undone here.
      if (!contest::RecordGrade(store, task, contest::GradeBasis(task, jury, dir), dir, result)) {
        std::cerr << "bench: " << dir << " " << task.name << ": " << result.not_graded << "\n";
        return false;
      }
    }
  }
  // Also reached with no tasks or no working directories, when nothing was recorded.
  return true;
}

}  // namespace bench
