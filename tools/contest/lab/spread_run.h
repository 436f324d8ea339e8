// contest run --hosts: every contestant's program run on every test, as contest run does, but
// each contestant and task a job on one of the lab's hosts. GNU parallel carries each job's
// files there over ssh (the program, the task's test inputs, verseny.dat and run.conf; never
// the expected outputs or the checkers), the host's `contest run-job` runs it in that host's
// sandbox and writes a manifest, and parallel brings the outputs, time records and manifest
// back. The jury takes a job's files only when they are what the manifest says, from the
// program and inputs it sent, and moves them into the working directory whole, with a run
// record naming the host; anything else is run again. A host that fails has its jobs run on the
// others.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/contestant_run.h"

namespace contest {

struct SpreadOptions {
  std::string contest_dir;
  std::vector<std::string> work_dirs;
  std::optional<std::string> task;
  std::optional<IoMode> io;          // --io: every task's mode; absent, each task's from run.conf
  std::string hosts;                 // an sshlogin file, or hosts separated by commas
  std::optional<int> jobs_per_host;  // default: one per core of each host
  bool allow_slow_hosts = false;
  bool resume = false;  // skip the pairs whose run record says they ran to the end
  // As in RunOptions: called before the first job; false ends the run with exit code 2.
  std::function<bool(const ContestDescription&)> before_runs;
};

// The codes of contest run: 0 when every test ran, 1 when some could not be run (each listed
// on standard error), 2 when nothing was run, 128 + the signal after Ctrl-C or SIGTERM.
int RunSpread(const SpreadOptions& options);

}  // namespace contest
