#include "tools/contest/cli/grade.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <utility>

#include "tools/contest/cli/pair_state.h"
#include "tools/contest/files/description.h"
#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_read.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/files/interrupt.h"
#include "tools/contest/files/job_grid.h"
#include "tools/contest/files/parallel.h"
#include "tools/contest/files/record_store.h"
#include "tools/contest/files/work_places.h"
#include "tools/contest/grading/grade_made.h"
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

// What one grade or standings command covers: the standings' tasks and working directories,
// the pairs it grades among them, and the manifest it leaves.
struct Plan {
  std::vector<std::size_t> tasks;      // indexes into the description's tasks, in its order
  std::vector<bool> graded_tasks;      // by the description's task: graded by this command
  std::vector<std::string> work_dirs;  // those named, as named, then the manifest's others
  std::size_t named = 0;               // how many were named
  GradeManifest manifest;

  JobGrid Grid() const { return JobGrid(work_dirs.size(), tasks.size()); }
};

// Ctrl-C or SIGTERM: the checkers were stopped, and what they left half-done removed. No
// standings, which would mix this run's grade files with an earlier run's; the jobs that did
// not finish are listed, and the exit code is a shell's for the signal.
int Interrupted(int signal, const ContestDescription& description, const Plan& plan,
                const std::vector<TaskResult>& results) {
  std::size_t unfinished = 0;
  for (const TaskResult& result : results) unfinished += result.unfinished ? 1 : 0;
  std::cerr << "contest: interrupted (signal " << signal << "): no standings written; "
            << unfinished << (unfinished == 1 ? " job" : " jobs") << " did not finish:\n";
  for (std::size_t job = 0; job < results.size(); ++job) {
    if (!results[job].unfinished) continue;
    const JobCell cell = plan.Grid().At(job);
    std::cerr << "  " << plan.work_dirs[cell.work_dir] << " "
              << description.tasks[plan.tasks[cell.task]].name << "\n";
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

// The tasks to grade: every task of verseny.dat, or the one `task` names, marked in
// `graded`. False after saying that verseny.dat has no such task.
bool SelectTask(const ContestDescription& description, const std::optional<std::string>& task,
                std::vector<bool>& graded) {
  graded.assign(description.tasks.size(), !task);
  if (!task) return true;
  const TaskEntry* only = description.Find(*task);
  if (only == nullptr) {
    std::cerr << "contest: verseny.dat has no task " << *task << "\n";
    return false;
  }
  graded[static_cast<std::size_t>(only - description.tasks.data())] = true;
  return true;
}

// The manifest the standings in `output_dir` were made with, when they are this contest's.
GradeManifest EarlierManifest(const ContestDescription& description,
                              const std::string& output_dir) {
  const fs::path path = fs::path(output_dir) / kRunManifestName;
  const std::optional<std::string> bytes = ReadTrustedFile(path.string());
  GradeManifest manifest;
  manifest.contest_dir = description.directory;
  if (!bytes) return manifest;
  std::string failure;
  std::optional<GradeManifest> earlier = ParseGradeManifest(*bytes, failure);
  if (!earlier) {
    std::cerr << "contest: " << path.string() << " is no grading manifest (" << failure
              << "); the standings there are made anew\n";
  } else if (!earlier->contest_dir.empty() && earlier->contest_dir != description.directory) {
    std::cerr << "contest: the standings in " << output_dir << " were of the contest "
              << earlier->contest_dir << "; they are made anew for this one\n";
  } else {
    earlier->contest_dir = description.directory;
    manifest = std::move(*earlier);
  }
  return manifest;
}

// A working directory as the manifest keeps it: absolute, as named.
std::string KeptWorkDir(const std::string& work_dir) {
  std::string path = fs::absolute(work_dir).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The standings cover what the manifest in the output directory covered and what this command
// names: a few contestants or one task graded again merge into the full standings there.
Plan MakePlan(const ContestDescription& description, const GradeOptions& options,
              std::vector<bool> graded_tasks) {
  Plan plan;
  plan.manifest = EarlierManifest(description, options.output_dir);
  const std::vector<std::string> earlier_tasks = plan.manifest.tasks;
  plan.manifest.tasks.clear();
  for (std::size_t t = 0; t < description.tasks.size(); ++t) {
    const std::string& name = description.tasks[t].name;
    if (graded_tasks[t] ||
        std::find(earlier_tasks.begin(), earlier_tasks.end(), name) != earlier_tasks.end()) {
      plan.tasks.push_back(t);
      plan.manifest.AddTask(name);
    }
  }
  plan.graded_tasks = std::move(graded_tasks);
  plan.work_dirs = options.work_dirs;
  plan.named = options.work_dirs.size();
  std::vector<std::string> named;
  for (const std::string& dir : options.work_dirs) named.push_back(RecordedWorkDir(dir));
  std::vector<std::string> kept;
  std::vector<std::string> seen;
  for (const std::string& dir : plan.manifest.work_dirs) {
    const std::string recorded = RecordedWorkDir(dir);
    if (std::find(seen.begin(), seen.end(), recorded) != seen.end()) continue;
    seen.push_back(recorded);
    if (std::find(named.begin(), named.end(), recorded) != named.end()) {
      kept.push_back(dir);
    } else if (!IsDirectory(dir)) {
      std::cerr << "contest: " << dir << ", in the standings in " << options.output_dir
                << " before, is no directory now: left out of them\n";
    } else {
      kept.push_back(dir);
      plan.work_dirs.push_back(dir);
    }
  }
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (std::find(seen.begin(), seen.end(), named[i]) == seen.end()) {
      kept.push_back(KeptWorkDir(options.work_dirs[i]));
    }
  }
  plan.manifest.work_dirs = kept;
  return plan;
}

// `result` not summed, since what it was made from changed: why, and what brings it up to date.
CatchUp OutOfDateResult(TaskResult& result, const std::string& why, CatchUp step) {
  result.sheet.reset();
  result.points = 0;
  result.not_graded = "out of date: " + why;
  return step;
}

// A pair's result held to the records: one whose grade (`grade`, when collected from what an
// earlier job left; none when graded just now) or run is out of date is not summed, and the
// step that brings it up to date is returned.
CatchUp Judged(const ContestBasis& basis, std::size_t task_index, const TaskEntry& task,
               const std::string& work_dir, TaskResult& result, const GradeState* grade) {
  if (grade != nullptr && grade->kind == GradeState::Kind::kStale) {
    return OutOfDateResult(result, FirstReason(grade->why), CatchUp::kGrade);
  }
  if (grade != nullptr && grade->kind == GradeState::Kind::kNoRecord && result.sheet) {
    return OutOfDateResult(result, "no record of what " + GradeFileName(task) + " was made from",
                           CatchUp::kGrade);
  }
  const RunState run = basis.RunOf(task_index, work_dir);
  if (run.kind == RunState::Kind::kStale) {
    return OutOfDateResult(result, FirstReason(run.why), CatchUp::kRun);
  }
  return CatchUp::kNone;
}

// Every pair's result, `options.workers` at a time: the pairs this command grades are graded
// again unless up to date (always with `force`), the others collected as earlier jobs left
// them; a grading command then leaves the manifest beside the standings, also after an
// interruption. The exit code when grading ends here: interrupted, or the manifest not
// written.
std::optional<int> GradePairs(const ContestDescription& description, const GradeOptions& options,
                              const Plan& plan, std::vector<TaskResult>& results,
                              std::vector<CatchUp>& steps, std::size_t& kept) {
  const ContestBasis basis(description, options.io);
  const JobGrid grid = plan.Grid();
  results.assign(grid.Jobs(), TaskResult());
  steps.assign(grid.Jobs(), CatchUp::kNone);
  std::atomic<std::size_t> up_to_date{0};
  InterruptStop interrupt;
  RunParallel(
      grid.Jobs(), options.workers,
      [&](std::size_t job) {
        const JobCell cell = grid.At(job);
        const std::size_t t = plan.tasks[cell.task];
        const TaskEntry& task = description.tasks[t];
        const std::string& dir = plan.work_dirs[cell.work_dir];
        TaskResult& result = results[job];
        result = CollectResult(task, dir);
        const GradeState grade = StateOfGrade(basis.store(), task, basis.Jury(t), dir, result);
        const bool ours = options.run_jobs && cell.work_dir < plan.named && plan.graded_tasks[t];
        if (ours && (options.force || grade.kind != GradeState::Kind::kUpToDate)) {
          result = RunRecordedJob(basis.store(), task, basis.Program(t), basis.Jury(t), dir);
          if (!result.unfinished) steps[job] = Judged(basis, t, task, dir, result, nullptr);
          return;
        }
        if (ours) ++up_to_date;
        steps[job] = Judged(basis, t, task, dir, result, &grade);
      },
      "grading");
  kept = up_to_date;
  if (!options.run_jobs) return std::nullopt;
  const bool recorded = WriteOutput(fs::path(options.output_dir) / kRunManifestName,
                                    GradeManifestBytes(plan.manifest));
  if (interrupt.Signal() != 0) return Interrupted(interrupt.Signal(), description, plan, results);
  if (!recorded) return 2;
  return std::nullopt;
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

// The standings of the pairs' results, contestant by contestant in the order of the plan.
Standings MakeStandings(const ContestDescription& description, const GradeOptions& options,
                        const Plan& plan, std::vector<TaskResult> results) {
  Standings standings;
  standings.title = options.title;
  standings.made = NowText();
  standings.contest_dir = description.directory;
  standings.shown_contest_dir = ShownPath(options.contest_dir);
  for (std::size_t t : plan.tasks) standings.tasks.push_back(description.tasks[t]);
  const JobGrid grid = plan.Grid();
  const std::vector<std::string> names = ContestantNames(plan.work_dirs);
  for (std::size_t dir = 0; dir < plan.work_dirs.size(); ++dir) {
    ContestantResults& contestant = standings.contestants.emplace_back();
    contestant.name = names[dir];
    for (std::size_t task = 0; task < standings.tasks.size(); ++task) {
      TaskResult& result = results[grid.JobOf({dir, task})];
      NoteResult(plan.work_dirs[dir], standings.tasks[task], options.output_dir, result);
      contestant.results.push_back(std::move(result));
    }
  }
  return standings;
}

// The pairs out of date, and the commands that bring them up to date, on standard error.
void PrintOutOfDate(const ContestDescription& description, const GradeOptions& options,
                    const Plan& plan, const std::vector<CatchUp>& steps) {
  OutOfDate stale;
  std::size_t count = 0;
  for (std::size_t job = 0; job < steps.size(); ++job) {
    const JobCell cell = plan.Grid().At(job);
    stale.Add(steps[job], description.tasks[plan.tasks[cell.task]].name,
              plan.work_dirs[cell.work_dir]);
    count += steps[job] == CatchUp::kNone ? 0 : 1;
  }
  if (stale.Empty()) return;
  std::cerr << "contest " << options.command << ": " << count
            << (count == 1 ? " result is" : " results are")
            << " out of date and not summed; to bring them up to date:\n";
  for (const std::string& command : stale.Commands(options.contest_dir, options.output_dir)) {
    std::cerr << "  " << command << "\n";
  }
}

// "Graded 3 working directories, 8 tasks in 0.02 s (15 jobs at a time).": those this command
// named, and then the pairs it kept and what the standings cover beyond them, when any.
void PrintTiming(const GradeOptions& options, const Plan& plan, std::size_t kept, double seconds) {
  const std::size_t dir_count = plan.named;
  const std::size_t task_count =
      options.run_jobs ? static_cast<std::size_t>(
                             std::count(plan.graded_tasks.begin(), plan.graded_tasks.end(), true))
                       : plan.tasks.size();
  char timing[160];
  std::snprintf(timing, sizeof timing, "%s %zu working director%s, %zu task%s in %.2f s",
                options.run_jobs ? "Graded" : "Collected", dir_count, dir_count == 1 ? "y" : "ies",
                task_count, task_count == 1 ? "" : "s", seconds);
  std::cout << timing;
  if (options.run_jobs) {
    std::cout << " (" << options.workers << (options.workers == 1 ? " job" : " jobs")
              << " at a time)";
  }
  std::cout << ".\n";
  if (kept > 0) {
    std::cout << kept << (kept == 1 ? " pair was" : " pairs were")
              << " up to date and not graded again.\n";
  }
  if (plan.work_dirs.size() > dir_count || plan.tasks.size() > task_count) {
    std::cout << "The standings cover " << plan.work_dirs.size() << " working director"
              << (plan.work_dirs.size() == 1 ? "y" : "ies") << " and " << plan.tasks.size()
              << (plan.tasks.size() == 1 ? " task" : " tasks") << ", with those in "
              << options.output_dir << " before.\n";
  }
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
  std::vector<bool> graded_tasks;
  if (!description || !CheckWorkDirs(options.command, options.work_dirs, *description) ||
      !CheckOutputDir(options.command, options.output_dir, *description, options.work_dirs) ||
      !SelectTask(*description, options.task, graded_tasks)) {
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::error_code error;
  fs::create_directories(options.output_dir, error);
  const Plan plan = MakePlan(*description, options, std::move(graded_tasks));
  std::vector<TaskResult> results;
  std::vector<CatchUp> steps;
  std::size_t kept = 0;
  if (std::optional<int> stop = GradePairs(*description, options, plan, results, steps, kept)) {
    return *stop;
  }

  Standings standings = MakeStandings(*description, options, plan, std::move(results));
  PrintOutOfDate(*description, options, plan, steps);
  CollectRunDetails(standings, plan.work_dirs, options.workers);
  const std::optional<std::vector<std::string>> written =
      WriteStandingsFiles(options.output_dir, standings);
  if (!written) return 2;
  if (!options.run_jobs && !WriteOutput(fs::path(options.output_dir) / kRunManifestName,
                                        GradeManifestBytes(plan.manifest))) {
    return 2;
  }
  PrintTiming(options, plan, kept, SecondsSince(start));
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
  const InstalledProgram program = FindProgram(*description, *task);
  TaskResult result = RunRecordedJob(RecordStore(description->directory), *task, program,
                                     GradeJuryBasis(*description, *task, program), work_dir);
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
