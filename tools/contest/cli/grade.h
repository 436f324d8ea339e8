// Grading many working directories and collecting their standings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/run_config.h"

namespace contest {

struct GradeOptions {
  std::string command = "grade";  // the subcommand that grades, named in its complaints
  std::string contest_dir;
  std::vector<std::string> work_dirs;
  int workers = 1;
  std::string output_dir = ".";
  std::string title;                // the contest's name on the page; empty for none
  std::optional<std::string> task;  // grade this task of verseny.dat only; absent: every task
  bool run_jobs = true;             // false: only collect what earlier jobs left
  bool force = false;               // grade every pair named, also those up to date
  std::optional<IoMode> io;         // how the run just made read and wrote (run --io)
};

// Every task graded, but some tests met a missing jury or runner file ("TEST ERROR"), or the
// runner could not run the program (a time record with the sandbox failure status).
inline constexpr int kTestErrorExit = 3;

// Grades each pair of the working directories and tasks named that is not up to date (unless
// only collecting), then writes the standings of every pair that the output directory's
// manifest and this command cover into the output directory, and a summary of the jury's
// problems to standard output. A result whose grade or run is out of date is not summed:
// standard error says why, and the commands that bring it up to date. 0 when every task was graded
// in every working directory with no "TEST ERROR", 1 when some were not graded, kTestErrorExit when
// all were but a test met a "TEST ERROR", 2 when nothing could be done.
int RunGrade(const GradeOptions& options);

// One job alone, as another host runs it: 0 when graded, 1 when not (the reason on standard
// error and in the failure record), 2 when the arguments name no task or directory.
int RunSingleJob(const std::string& contest_dir, const std::string& task_name,
                 const std::string& work_dir);

}  // namespace contest
