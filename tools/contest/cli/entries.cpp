/*
 * Turns a parsed command line into the options of the function that does the work, one entry per
 * subcommand, and returns its result as the exit code. Option values are checked before any work
 * starts: a helper that meets a bad one complains through Invocation::Refuse and hands back an
 * empty or false result, on which the entry stops with kUsageExit. Operands are taken by index,
 * relying on the counts in the command table. grade and standings share one path, and run can go
 * on to the grading when its runs are done.
 */
#include "tools/contest/cli/entries.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/cli/check.h"
#include "tools/contest/cli/grade.h"
#include "tools/contest/cli/status.h"
#include "tools/contest/files/parallel.h"
#include "tools/contest/files/work_places.h"
#include "tools/contest/lab/host_report.h"
#include "tools/contest/lab/lab_check.h"
#include "tools/contest/lab/spread_run.h"
#include "tools/contest/runner/build.h"
#include "tools/contest/runner/contest_run.h"

namespace contest::entries {

namespace {

// The value of -j, or the number of cores; empty after a complaint.
std::optional<int> Jobs(const Invocation& invocation) {
  std::optional<std::string> text = invocation.Value("jobs");
  if (!text) return DefaultWorkers();
  std::optional<int> jobs = ParseJobCount(*text);
  if (!jobs) invocation.Refuse("-j takes a number of jobs from 1 to 9999, not `" + *text + "`");
  return jobs;
}

// The mode --io gives every task, absent without it; false after a complaint.
bool Io(const Invocation& invocation, std::optional<IoMode>& io) {
  std::optional<std::string> mode = invocation.Value("io");
  if (!mode) return true;
  // If neither word matches, io stays empty, and that is what leads to the refusal below; the
  // caller therefore has to pass it in empty.
  if (*mode == "stdin") io = IoMode::kStandard;
  if (*mode == "files") io = IoMode::kFiles;
  if (!io) invocation.Refuse("--io takes `stdin` or `files`, not `" + *mode + "`");
  return io.has_value();
}

// standings is grade without the jobs. The flag also decides whether -j is read, an option that
// standings does not have.
int GradeOrCollect(const Invocation& invocation, bool run_jobs) {
  GradeOptions options;
  options.command = run_jobs ? "grade" : "standings";
  if (run_jobs) {
    std::optional<int> jobs = Jobs(invocation);
    if (!jobs) return kUsageExit;
    options.workers = *jobs;
  }
  const std::vector<std::string>& operands = invocation.operands();
  options.contest_dir = operands[0];
  options.work_dirs.assign(operands.begin() + 1, operands.end());
  options.output_dir = invocation.Value("output").value_or(".");
  options.title = invocation.Value("title").value_or("");
  options.task = invocation.Value("task");
  options.run_jobs = run_jobs;
  options.force = invocation.Has("force");
  return RunGrade(options);
}

// contest run --hosts: the same run, each pair a job on a host of the lab; -j counts per host.
int Spread(const Invocation& invocation, const RunOptions& run) {
  SpreadOptions options;
  options.contest_dir = run.contest_dir;
  options.work_dirs = run.work_dirs;
  options.task = run.task;
  options.io = run.io;
  options.hosts = *invocation.Value("hosts");
  // run.workers is filled even without -j, then from this machine's cores, a number that need not
  // suit the hosts. So it is handed over only when -j was given.
  if (invocation.Has("jobs")) options.jobs_per_host = run.workers;
  options.allow_slow_hosts = invocation.Has("allow-slow-hosts");
  options.resume = invocation.Has("resume");
  options.before_runs = run.before_runs;
  return RunSpread(options);
}

}  // namespace

int Check(const Invocation& invocation) {
  std::optional<int> jobs = Jobs(invocation);
  if (!jobs) return kUsageExit;
  const int contest = RunCheck({invocation.operands()[0], invocation.Value("reference"), *jobs});
  std::optional<std::string> hosts = invocation.Value("hosts");
  // After a 2 the hosts are not looked at. Otherwise the higher code wins: 1 from the contest and
  // 0 from the hosts gives 1.
  if (!hosts || contest == 2) return contest;
  return std::max(contest, RunLabCheck(*hosts));
}

int Grade(const Invocation& invocation) {
  return GradeOrCollect(invocation, true);
}

int Standings(const Invocation& invocation) {
  return GradeOrCollect(invocation, false);
}

int Job(const Invocation& invocation) {
  const std::vector<std::string>& operands = invocation.operands();
  return RunSingleJob(operands[0], operands[1], operands[2]);
}

int Build(const Invocation& invocation) {
  std::optional<int> jobs = Jobs(invocation);
  if (!jobs) return kUsageExit;
  BuildOptions options;
  options.work_dirs = invocation.operands();
  options.contest_dir = invocation.Value("contest").value_or("");
  options.workers = *jobs;
  return RunBuild(options);
}

// With --grade, the output directory is refused before the runs, which may take hours, and
// grading follows once every test ran.
int Run(const Invocation& invocation) {
  std::optional<int> jobs = Jobs(invocation);
  std::optional<IoMode> io;
  if (!jobs || !Io(invocation, io)) return kUsageExit;
  const bool grade = invocation.Has("grade");
  // Refused, not ignored: without --grade no standings are written, so neither option would have
  // an effect.
  for (const char* name : {"output", "title"}) {
    if (invocation.Has(name) && !grade) {
      return invocation.Refuse(std::string("--") + name + " goes with --grade");
    }
  }
  for (const char* name : {"allow-slow-hosts", "resume"}) {
    if (invocation.Has(name) && !invocation.Has("hosts")) {
      return invocation.Refuse(std::string("--") + name + " goes with --hosts");
    }
  }
  RunOptions options;
  const std::vector<std::string>& operands = invocation.operands();
  options.contest_dir = operands[0];
  options.work_dirs.assign(operands.begin() + 1, operands.end());
  options.workers = *jobs;
  options.task = invocation.Value("task");
  options.io = io;
  options.force = invocation.Has("force");
  const std::string output_dir = invocation.Value("output").value_or(".");
  if (grade) {
    // Captures locals by reference, which holds because the runs, here or through Spread's copy of
    // the function, are over before this function returns.
    options.before_runs = [&](const ContestDescription& description) {
      return CheckOutputDir("run", output_dir, description, options.work_dirs);
    };
  }
  const int ran = invocation.Has("hosts") ? Spread(invocation, options) : RunContest(options);
  // Both 0 and 1 go on to the grading, so a few tests that the runner could not run do not hold
  // back the standings.
  if (!grade || ran > 1) return ran;
  GradeOptions grading;
  grading.command = "run";
  grading.contest_dir = options.contest_dir;
  grading.work_dirs = options.work_dirs;
  grading.workers = options.workers;
  grading.output_dir = output_dir;
  grading.title = invocation.Value("title").value_or("");
  grading.task = options.task;
  grading.io = options.io;
  grading.force = options.force;
  const int graded = RunGrade(grading);
  // Keeps a failed run visible behind a good grading: runs 1 and grading 0 or 3 give 1, runs 0 and
  // grading 3 give 3. A grading that ended with 2 gives 2 either way.
  return ran == 0 || graded == 2 ? graded : 1;
}

int Status(const Invocation& invocation) {
  const std::vector<std::string>& operands = invocation.operands();
  StatusOptions options;
  options.contest_dir = operands[0];
  options.work_dirs.assign(operands.begin() + 1, operands.end());
  options.task = invocation.Value("task");
  // Stays empty when absent, where grade would put in `.`, so RunStatus can tell whether a
  // directory was named.
  options.output_dir = invocation.Value("output");
  return RunStatus(options);
}

int RunJob(const Invocation& invocation) {
  std::optional<IoMode> io;
  if (!Io(invocation, io)) return kUsageExit;
  const std::vector<std::string>& operands = invocation.operands();
  return RunOneContestant(operands[0], operands[1], operands[2], io,
                          invocation.Value("manifest").value_or(""));
}

int HostCheck(const Invocation&) {
  std::cout << HostReportBytes(ThisHostReport()) << std::flush;
  return 0;
}

}  // namespace contest::entries
