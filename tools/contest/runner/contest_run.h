// contest run and contest run-job: every contestant's program run on every test of every task
// (or of one), in the sandbox, leaving the outputs and time records the checkers read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/runner/contestant_run.h"

namespace contest {

struct RunOptions {
  std::string contest_dir;
  std::vector<std::string> work_dirs;
  int workers = 1;  // cut to the number of cores
  std::optional<std::string> task;
  std::optional<IoMode> io;  // --io: every task's mode; absent, each task's from run.conf
  bool force = false;        // run every test, also those whose record says up to date
  // Called once the contest and the working directories are found right, before the first
  // test runs; false ends the run with exit code 2, the reason said.
  std::function<bool(const ContestDescription&)> before_runs;
};

// Runs the tests that are not up to date (run_made.h), or every test with `force`. 0 when every
// test ran or was up to date (whatever the programs did), 1 when the runner could not run some
// (each listed on standard error), 2 when nothing could be done.
int RunContest(const RunOptions& options);

// One contestant and one task, as another host runs it; the same codes. With a manifest path,
// a run that reached the task's last test also writes its manifest there (job_manifest.h),
// for a jury that fetches the files from this host; such a run runs every test.
int RunOneContestant(const std::string& contest_dir, const std::string& task,
                     const std::string& work_dir, std::optional<IoMode> io,
                     const std::string& manifest = "");

}  // namespace contest
