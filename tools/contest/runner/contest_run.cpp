/*
 * Runs the chosen tasks' tests as a grid of jobs, each one working directory with one task.
 * Prepare reads and checks everything and takes the locks; RunPairs skips the jobs whose records
 * are all up to date, gives the others a slot of the sandbox pool, and keeps the results by job
 * number. The reports turn that number back into its pair through a grid of the same size.
 * RunContest and RunOneContestant share this path; the second runs a single pair and can write a
 * manifest of it. Both return 2 when Prepare refuses, before any test has run.
 */
#include "tools/contest/runner/contest_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/files/interrupt.h"
#include "tools/contest/files/job_grid.h"
#include "tools/contest/files/parallel.h"
#include "tools/contest/files/record_store.h"
#include "tools/contest/files/work_places.h"
#include "tools/contest/runner/job_manifest.h"
#include "tools/contest/runner/run_summary.h"
#include "tools/contest/runner/sandbox_pool.h"
#include "tools/contest/runner/work_lock.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// `tasks` points into `description.tasks`. Moving a Prepared keeps the vector's elements in place
// and the pointers good; those of a copy would still point into the original.
struct Prepared {
  ContestDescription description;
  RunConfig config;
  std::vector<const TaskEntry*> tasks;
  WorkLocks locks;  // the tasks to run, in each working directory
};

// The contest, its run.conf and the tasks to run; empty after a complaint.
std::optional<Prepared> Prepare(const std::string& contest_dir,
                                const std::vector<std::string>& work_dirs,
                                const std::optional<std::string>& task, const char* command) {
  Prepared prepared;
  prepared.description = ReadContestDescription(fs::absolute(contest_dir).string());
  if (prepared.description.error) {
    std::cerr << "contest " << command << ": "
              << DescribeDescriptionError(*prepared.description.error) << ", so nothing was run\n";
    return std::nullopt;
  }
  RunConfigError error;
  std::optional<RunConfig> config = ReadRunConfig(prepared.description, error);
  if (!config) {
    std::cerr << "contest " << command << ": " << error.Text() << "\n";
    return std::nullopt;
  }
  prepared.config = std::move(*config);
  if (!task) {
    for (const TaskEntry& entry : prepared.description.tasks) prepared.tasks.push_back(&entry);
  } else if (const TaskEntry* found = prepared.description.Find(*task)) {
    prepared.tasks.push_back(found);
  }
  // From here on `tasks` has exactly one element when a task was asked for, which the front()
  // below relies on.
  if (task && prepared.tasks.empty()) {
    std::cerr << "contest " << command << ": verseny.dat has no task " << *task << "\n";
    return std::nullopt;
  }
  for (const std::string& work_dir : work_dirs) {
    if (!IsDirectory(work_dir)) {
      std::cerr << "contest " << command << ": " << work_dir << ": not a directory\n";
      return std::nullopt;
    }
  }
  if (!CheckWorkDirs(command, work_dirs, prepared.description)) return std::nullopt;
  // The tasks to run, locked in each working directory: the one asked for, by its place in
  // verseny.dat, or all of them.
  std::optional<std::size_t> place;
  if (task) {
    // The distance from the first entry is the place: the third task of verseny.dat gives 2.
    place = static_cast<std::size_t>(prepared.tasks.front() - prepared.description.tasks.data());
  }
  std::optional<WorkLocks> locks = WorkLocks::Take(command, work_dirs, place);
  if (!locks) return std::nullopt;
  // The locks now live as long as the Prepared, which its callers hold through the runs, the
  // reports and the writing of the manifest.
  prepared.locks = std::move(*locks);
  std::string why;
  if (!SandboxWorks(why)) {
    std::cerr << "contest " << command << ": the sandbox does not work here: " << why << "\n";
    return std::nullopt;
  }
  return prepared;
}

// "WORK: TASK: 2 tests up to date, not run again", or "every test" for all of them.
std::string KeptLine(const std::string& work_dir, const TaskEntry& task, int kept) {
  // The whole is asked for first, so a task with a single test that is kept says "every test", not
  // "1 test".
  const std::string tests = kept == task.tests
                                ? std::string("every test")
                                : std::to_string(kept) + (kept == 1 ? " test" : " tests");
  return work_dir + ": " + task.name + ": " + tests + " up to date, not run again";
}

// The tests of a pair whose record says they are up to date, by test - 1; none with `force`.
std::vector<bool> KeptTests(const RunMade& made, const TaskEntry& task, bool force) {
  // A negative count becomes 0 here; cast as it is, it would ask for an enormous vector. Tests
  // count from 1 and the vector from 0, so test 3 is at index 2.
  std::vector<bool> kept(static_cast<std::size_t>(std::max(task.tests, 0)));
  for (int test = 1; !force && test <= task.tests; ++test) kept[test - 1] = made.UpToDate(test);
  return kept;
}

// Each pair's test lines and the summary of all on standard output, the runner's problems on
// standard error; false when the runner could not run some test.
bool ReportRuns(const Prepared& prepared, const std::vector<std::string>& work_dirs,
                const std::vector<ContestantRun>& runs, const char* command, double seconds) {
  // Must have the same two sizes as the grid in RunPairs, or a job number would name another pair.
  const JobGrid grid(work_dirs.size(), prepared.tasks.size());
  bool all = true;
  RunSummary summary;
  for (std::size_t job = 0; job < runs.size(); ++job) {
    const JobCell cell = grid.At(job);
    const TaskEntry& task = *prepared.tasks[cell.task];
    const std::string& work_dir = work_dirs[cell.work_dir];
    const ContestantRun& run = runs[job];
    // A pair that was not run is printed as a result and leaves `all` true; only an entry in
    // `problems` makes the command end with 1.
    if (!run.not_run.empty()) {
      std::cout << work_dir << ": " << task.name << ": " << run.not_run << ", not run\n";
    }
    if (run.kept > 0) std::cout << KeptLine(work_dir, task, run.kept) << "\n";
    for (const TestRun& test : run.tests) std::cout << TestRunLine(work_dir, task, test) << "\n";
    for (const std::string& problem : run.problems) {
      std::cerr << "contest " << command << ": " << problem << "\n";
      all = false;
    }
    summary.Add(task, run);
  }
  std::cout << summary.Line(seconds) << std::endl;
  return all;
}

// After Ctrl-C or SIGTERM: the pairs that did not run every test, and 128 + the signal.
int ReportInterrupted(int signal, const Prepared& prepared,
                      const std::vector<std::string>& work_dirs,
                      const std::vector<ContestantRun>& runs, const char* command) {
  const JobGrid grid(work_dirs.size(), prepared.tasks.size());
  std::cerr << "contest " << command << ": interrupted (signal " << signal
            << "); these did not run every test, run them again before grading:\n";
  for (std::size_t job = 0; job < runs.size(); ++job) {
    // Only pairs marked as interrupted are listed; one that finished before the signal needs no
    // second run.
    if (!runs[job].interrupted) continue;
    const JobCell cell = grid.At(job);
    std::cerr << "  " << work_dirs[cell.work_dir] << " " << prepared.tasks[cell.task]->name << "\n";
  }
  return 128 + signal;
}

// Runs every pair and prints what happened: 0 when every test ran, 1 when some could not, and
// 128 + the signal after Ctrl-C or SIGTERM, once the sandboxes and their boxes are gone.
int RunPairs(const Prepared& prepared, const std::vector<std::string>& work_dirs,
             std::optional<IoMode> io, int workers, bool force, const char* command,
             std::vector<ContestantRun>& runs) {
  SandboxPool pool(workers);
  // Returns before `runs` is filled, so a caller can tell by its being empty that no job was
  // started.
  if (!pool.ok()) {
    std::cerr << "contest " << command << ": " << pool.failure() << "\n";
    return 1;
  }
  const JobGrid grid(work_dirs.size(), prepared.tasks.size());
  // Sized before the jobs start: each writes only its own element, and the vector must not grow
  // while they do.
  runs.assign(grid.Jobs(), ContestantRun());
  const auto start = std::chrono::steady_clock::now();
  const RecordStore store(prepared.description.directory);
  InterruptStop interrupt;
  RunParallel(
      runs.size(), pool.size(),
      [&](std::size_t job) {
        const TaskEntry& task = *prepared.tasks[grid.At(job).task];
        const std::string& work_dir = work_dirs[grid.At(job).work_dir];
        // A mode given by the caller goes before the one run.conf gives for the task.
        const IoMode mode = io.value_or(prepared.config.IoOf(task.key));
        // The basis holds the limits and the mode in force for this run, and `made` is what
        // KeptTests asks whether each test is up to date on it.
        RunMade made(store, task, prepared.description.directory,
                     RunBasis(task, prepared.config.LimitsOf(task.key), mode, work_dir), work_dir);
        const std::vector<bool> kept = KeptTests(made, task, force);
        // With every test kept the job ends without taking a slot. An empty vector, from a task
        // without tests or with a count below 0, would pass the search for false, so it is ruled
        // out first and goes on to RunContestant.
        if (!kept.empty() && std::find(kept.begin(), kept.end(), false) == kept.end()) {
          runs[job].kept = task.tests;
          return;
        }
        const SandboxPool::Lease lease = pool.Acquire();
        // `kept` goes along so that a pair with only some tests up to date can run the others:
        // with tests 1 and 3 of 3 kept, only index 1 is false.
        runs[job] = RunContestant(task, prepared.description.directory, prepared.config, mode,
                                  work_dir, lease.slot(), lease.cpu(), made, kept);
      },
      "running");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // Printed after a signal too, so the tests that did run are shown before the list of pairs to
  // run again.
  const bool all = ReportRuns(prepared, work_dirs, runs, command, took.count());
  // The signal decides the exit code even when the runner also had problems: Ctrl-C gives 130, not
  // 1.
  if (interrupt.Signal() != 0) {
    return ReportInterrupted(interrupt.Signal(), prepared, work_dirs, runs, command);
  }
  return all ? 0 : 1;
}

}  // namespace

int RunContest(const RunOptions& options) {
  std::optional<Prepared> prepared =
      Prepare(options.contest_dir, options.work_dirs, options.task, "run");
  if (!prepared) return 2;
  // Called with the locks already held and before the first run; when it returns false, nothing is
  // run.
  if (options.before_runs && !options.before_runs(prepared->description)) return 2;
  std::cerr << "contest run: the sandbox: " << SandboxGuarantees() << "\n";
  std::vector<ContestantRun> runs;
  return RunPairs(*prepared, options.work_dirs, options.io, options.workers, options.force, "run",
                  runs);
}

int RunOneContestant(const std::string& contest_dir, const std::string& task,
                     const std::string& work_dir, std::optional<IoMode> io,
                     const std::string& manifest) {
  std::optional<Prepared> prepared = Prepare(contest_dir, {work_dir}, task, "run-job");
  if (!prepared) return 2;
  std::vector<ContestantRun> runs;
  // One worker is enough for one pair. Asking for a manifest also forces every test to run, since
  // a kept test would be missing from `run.tests` and the count below would not match.
  const int ran = RunPairs(*prepared, {work_dir}, io, 1, !manifest.empty(), "run-job", runs);
  // Above 1 is a signal's code, after which the run is not complete, and `runs` is empty when the
  // pool failed. A 1 from the runner's problems goes on, as the count of tests decides next.
  if (manifest.empty() || ran > 1 || runs.empty()) return ran;
  const TaskEntry& entry = *prepared->tasks.front();
  const ContestantRun& run = runs.front();
  // A run that stopped short of the last test is no run for the jury to take.
  if (!run.not_run.empty() || run.tests.size() != static_cast<std::size_t>(entry.tests)) {
    return ran;
  }
  std::string why;
  std::optional<JobManifest> written =
      ManifestOfRun(entry, prepared->description.directory, work_dir,
                    io.value_or(prepared->config.IoOf(entry.key)), run, why);
  // The old manifest is removed only once the new one has been made from the run, and before the
  // new file is written in its place.
  if (written && RemoveIfPresent(manifest, why)) {
    const int error = WriteNewFile(manifest, JobManifestBytes(*written), 0644);
    // A written manifest does not hide a problem of the run: `ran` may still be 1.
    if (error == 0) return ran;
    why = ErrorText(manifest, error);
  }
  // `why` comes from whichever step failed: making the manifest, removing the old one or writing
  // the new one. The result is 1 even if every test ran.
  std::cerr << "contest run-job: no manifest written: " << why << "\n";
  return 1;
}

}  // namespace contest
