// Grading many working directories and collecting their standings.
#pragma once

#include <string>
#include <vector>

namespace contest {

struct GradeOptions {
  std::string contest_dir;
  std::vector<std::string> work_dirs;
  int workers = 1;
  std::string output_dir = ".";
  bool run_jobs = true;  // false: only collect what earlier jobs left
};

// Runs a job per working directory and task (unless only collecting), then writes
// standings.csv and standings.html into the output directory. 0 when every task was graded in
// every working directory, 1 when some were not, 2 when nothing could be done.
int RunGrade(const GradeOptions& options);

// One job alone, as another host runs it: 0 when graded, 1 when not (the reason on standard
// error and in the failure record), 2 when the arguments name no task or directory.
int RunSingleJob(const std::string& contest_dir, const std::string& task_name,
                 const std::string& work_dir);

}  // namespace contest
