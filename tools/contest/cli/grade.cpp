#include "tools/contest/cli/grade.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "tools/contest/files/description.h"
#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/files/interrupt.h"
#include "tools/contest/files/job_grid.h"
#include "tools/contest/files/parallel.h"
#include "tools/contest/files/work_places.h"
#include "tools/contest/grading/earlier_runs.h"
#include "tools/contest/grading/grade_manifest.h"
#include "tools/contest/grading/installation.h"
#include "tools/contest/grading/job.h"
#include "tools/contest/runner/build.h"
#include "tools/contest/standings/jury_problems.h"
#include "tools/contest/standings/run_details.h"
#include "tools/contest/standings/standings.h"
#include "tools/contest/standings/test_outcome.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

std::optional<ContestDescription> ReadForGrading(const std::string& contest_dir) {
  ContestDescription description = ReadContestDescription(fs::absolute(contest_dir).string());
  if (description.error) {
    std::cerr << "contest: " << DescribeDescriptionError(*description.error)
              << ", so nothing was graded\n";
    return std::nullopt;
  }
  return description;
}

// Replaced whole, so a reader never sees half a file, and never written through a file or
// link planted in the output directory.
bool WriteOutput(const fs::path& path, const std::string& bytes) {
  const std::uint16_t error = ReplaceFile(path.string(), bytes);
  if (error != 0) {
    std::cerr << "contest: cannot write " << path.string() << ": " << ErrorWords(error) << "\n";
  }
  return error == 0;
}

// When the standings were made, in the host's local time with its zone.
std::string NowText() {
  std::time_t now = std::time(nullptr);
  std::tm local;
  char text[64];
  if (::localtime_r(&now, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local) == 0) {
    return {};
  }
  return text;
}

// A directory as the person who ran the tool named it, so relative to where it ran when given
// so; ending with '/' as the checkers' contest directory does.
std::string ShownPath(const std::string& directory) {
  std::string shown = fs::path(directory).lexically_normal().generic_string();
  if (shown.empty() || shown.back() != '/') shown += '/';
  return shown;
}

// Ctrl-C or SIGTERM: the checkers were stopped, and what they left half-done removed. No
// standings, which would mix this run's grade files with an earlier run's; the jobs that did
// not finish are listed, and the exit code is a shell's for the signal.
int Interrupted(int signal, const GradeOptions& options, const std::vector<TaskEntry>& tasks,
                const std::vector<TaskResult>& results) {
  std::size_t unfinished = 0;
  for (const TaskResult& result : results) unfinished += result.unfinished ? 1 : 0;
  std::cerr << "contest: interrupted (signal " << signal << "): no standings written; "
            << unfinished << (unfinished == 1 ? " job" : " jobs") << " did not finish:\n";
  const JobGrid grid(options.work_dirs.size(), tasks.size());
  for (std::size_t job = 0; job < results.size(); ++job) {
    if (!results[job].unfinished) continue;
    const JobCell cell = grid.At(job);
    std::cerr << "  " << options.work_dirs[cell.work_dir] << " " << tasks[cell.task].name << "\n";
  }
  return 128 + signal;
}

// The compiler's messages that `contest build` left for a program that did not compile: the log
// as the working directory was named, and a link to it from the standings' directory; both
// empty when there is no log. Only a regular file is linked: the working directory is the
// contestant's.
void FindCompileLog(const std::string& work_dir, const TaskEntry& task,
                    const std::string& output_dir, TaskResult& result) {
  const fs::path log = fs::path(work_dir) / (task.name + kCompileLogSuffix);
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(log, error))) return;
  fs::path link = fs::relative(fs::absolute(log, error), fs::absolute(output_dir, error), error);
  result.compile_log = log.generic_string();
  result.compile_log_link = error ? fs::absolute(log).generic_string() : link.generic_string();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tasks to grade: every task of verseny.dat, or the one `task` names. False after saying
// that verseny.dat has no such task.
bool SelectTask(ContestDescription& description, const std::optional<std::string>& task) {
  if (!task) return true;
  const TaskEntry* only = description.Find(*task);
  if (only == nullptr) {
    std::cerr << "contest: verseny.dat has no task " << *task << "\n";
    return false;
  }
  description.tasks = {TaskEntry(*only)};
  return true;
}

// Every job run, `options.workers` at a time, and the run manifest left beside the standings,
// also after an interruption. The exit code when grading ends here: interrupted, or the
// manifest not written.
std::optional<int> GradeJobs(const ContestDescription& description, const GradeOptions& options,
                             std::vector<TaskResult>& results) {
  const std::vector<TaskEntry>& tasks = description.tasks;
  const JobGrid grid(options.work_dirs.size(), tasks.size());
  std::vector<InstalledProgram> programs;
  for (const TaskEntry& task : tasks) programs.push_back(FindProgram(description, task));
  results.resize(grid.Jobs());
  InterruptStop interrupt;
  RunParallel(
      grid.Jobs(), options.workers,
      [&](std::size_t job) {
        const JobCell cell = grid.At(job);
        results[job] =
            RunJob(tasks[cell.task], programs[cell.task], options.work_dirs[cell.work_dir]);
      },
      "grading");
  const bool recorded = WriteOutput(fs::path(options.output_dir) / kRunManifestName,
                                    ManifestOfRun(description, options.work_dirs, results));
  if (interrupt.Signal() != 0) return Interrupted(interrupt.Signal(), options, tasks, results);
  if (!recorded) return 2;
  return std::nullopt;
}

// Every job's result as the jobs left it (`contest job` on other hosts), those from an earlier
// run marked so.
std::vector<TaskResult> CollectJobs(const ContestDescription& description,
                                    const GradeOptions& options) {
  const JobGrid grid(options.work_dirs.size(), description.tasks.size());
  std::vector<TaskResult> results;
  for (std::size_t job = 0; job < grid.Jobs(); ++job) {
    const JobCell cell = grid.At(job);
    results.push_back(
        CollectResult(description.tasks[cell.task], options.work_dirs[cell.work_dir]));
  }
  MarkEarlierRuns(description, options.work_dirs, options.output_dir, results);
  return results;
}

// What the jury is told of one result: a missing program gets the link to its compile log, and
// a result not graded is said on standard error.
void NoteResult(const std::string& work_dir, const TaskEntry& task, const std::string& output_dir,
                TaskResult& result) {
  if (result.sheet && result.sheet->tests >= 1 && result.sheet->questions >= 1 &&
      IsMissingProgram(result.sheet->messages[1][1])) {
    FindCompileLog(work_dir, task, output_dir, result);
  }
  if (!result.sheet) {
    std::cerr << "not graded: " << work_dir << " " << task.name << ": " << result.not_graded
              << "\n";
  }
}

// The standings of the jobs' results, contestant by contestant in the order named.
Standings MakeStandings(const ContestDescription& description, const GradeOptions& options,
                        std::vector<TaskResult> results) {
  Standings standings;
  standings.title = options.title;
  standings.made = NowText();
  standings.contest_dir = description.directory;
  standings.shown_contest_dir = ShownPath(options.contest_dir);
  standings.tasks = description.tasks;
  const JobGrid grid(options.work_dirs.size(), description.tasks.size());
  const std::vector<std::string> names = ContestantNames(options.work_dirs);
  for (std::size_t dir = 0; dir < options.work_dirs.size(); ++dir) {
    ContestantResults& contestant = standings.contestants.emplace_back();
    contestant.name = names[dir];
    for (std::size_t task = 0; task < description.tasks.size(); ++task) {
      TaskResult& result = results[grid.JobOf({dir, task})];
      NoteResult(options.work_dirs[dir], description.tasks[task], options.output_dir, result);
      contestant.results.push_back(std::move(result));
    }
  }
  return standings;
}

// "Graded 3 working directories, 8 tasks in 0.02 s (15 jobs at a time)."
void PrintTiming(const GradeOptions& options, std::size_t task_count, double seconds) {
  char timing[160];
  const std::size_t dir_count = options.work_dirs.size();
  std::snprintf(timing, sizeof timing, "%s %zu working director%s, %zu task%s in %.2f s",
                options.run_jobs ? "Graded" : "Collected", dir_count, dir_count == 1 ? "y" : "ies",
                task_count, task_count == 1 ? "" : "s", seconds);
  std::cout << timing;
  if (options.run_jobs) {
    std::cout << " (" << options.workers << (options.workers == 1 ? " job" : " jobs")
              << " at a time)";
  }
  std::cout << ".\n";
}

// 1 when a task was not graded; else kTestErrorExit when a test met a "TEST ERROR" or the
// runner could not run a program; else 0.
int ExitCodeOf(const std::vector<JuryProblem>& problems) {
  auto any = [&](JuryProblem::Kind kind) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const JuryProblem& problem) { return problem.kind == kind; });
  };
  if (any(JuryProblem::Kind::kNotGraded)) return 1;
  return any(JuryProblem::Kind::kTestError) || any(JuryProblem::Kind::kRunnerFailure)
             ? kTestErrorExit
             : 0;
}

}  // namespace

int RunGrade(const GradeOptions& options) {
  std::optional<ContestDescription> description = ReadForGrading(options.contest_dir);
  if (!description || !CheckWorkDirs(options.command, options.work_dirs, *description) ||
      !CheckOutputDir(options.command, options.output_dir, *description, options.work_dirs) ||
      !SelectTask(*description, options.task)) {
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::error_code error;
  fs::create_directories(options.output_dir, error);
  std::vector<TaskResult> results;
  if (!options.run_jobs) {
    results = CollectJobs(*description, options);
  } else if (std::optional<int> stop = GradeJobs(*description, options, results)) {
    return *stop;
  }

  Standings standings = MakeStandings(*description, options, std::move(results));
  CollectRunDetails(standings, options.work_dirs, options.workers);
  const std::optional<std::vector<std::string>> written =
      WriteStandingsFiles(options.output_dir, standings);
  if (!written) return 2;
  PrintTiming(options, standings.tasks.size(), SecondsSince(start));
  const std::vector<JuryProblem> problems = FindJuryProblems(standings);
  std::cout << JuryProblemSummary(standings, problems);
  std::cout << "Standings: ";
  for (std::size_t i = 0; i < written->size(); ++i) {
    std::cout << (i == 0 ? "" : ", ") << (*written)[i];
  }
  std::cout << "\n";
  return ExitCodeOf(problems);
}

int RunSingleJob(const std::string& contest_dir, const std::string& task_name,
                 const std::string& work_dir) {
  std::optional<ContestDescription> description = ReadForGrading(contest_dir);
  if (!description || !CheckWorkDirs("job", {work_dir}, *description)) return 2;
  const TaskEntry* task = description->Find(task_name);
  if (task == nullptr) {
    std::cerr << "contest: verseny.dat has no task " << task_name << " (its tasks:";
    for (const TaskEntry& entry : description->tasks) std::cerr << " " << entry.name;
    std::cerr << ")\n";
    return 2;
  }
  InterruptStop interrupt;
  TaskResult result = RunJob(*task, FindProgram(*description, *task), work_dir);
  if (interrupt.Signal() != 0 && result.unfinished) {
    std::cerr << "contest: interrupted (signal " << interrupt.Signal() << "): " << work_dir << " "
              << task->name << " did not finish\n";
    return 128 + interrupt.Signal();
  }
  if (result.sheet) return 0;
  std::cerr << "not graded: " << work_dir << " " << task->name << ": " << result.not_graded << "\n";
  return 1;
}

}  // namespace contest
