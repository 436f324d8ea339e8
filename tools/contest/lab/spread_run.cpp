#include "tools/contest/lab/spread_run.h"

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/files/interrupt.h"
#include "tools/contest/files/job_grid.h"
#include "tools/contest/files/work_places.h"
#include "tools/contest/lab/lab_check.h"
#include "tools/contest/lab/spread_jobs.h"
#include "tools/contest/runner/run_config.h"
#include "tools/contest/runner/work_lock.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// The spread run's own directory, removed with everything in it when the run ends.
class Stage {
 public:
  Stage() {
    std::string pattern = (fs::temp_directory_path() / "contest-spread-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  ~Stage() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct Contest {
  ContestDescription description;
  RunConfig config;
  std::vector<const TaskEntry*> tasks;
  WorkLocks locks;  // the tasks run, in each working directory, while the run lasts
};

void Complain(const std::string& what) {
  std::cerr << "contest run: " << what << "\n";
}

// The contest and the tasks to run, as contest run finds them; empty after a complaint. The
// jury's machine runs nothing itself, so its own sandbox does not count.
std::optional<Contest> FindContest(const SpreadOptions& options) {
  Contest contest;
  contest.description = ReadContestDescription(fs::absolute(options.contest_dir).string());
  if (contest.description.error) {
    Complain(DescribeDescriptionError(*contest.description.error) + ", so nothing was run");
    return std::nullopt;
  }
  RunConfigError error;
  std::optional<RunConfig> config = ReadRunConfig(contest.description, error);
  if (!config) {
    Complain(error.Text());
    return std::nullopt;
  }
  contest.config = std::move(*config);
  for (const TaskEntry& entry : contest.description.tasks) {
    if (!options.task || contest.description.Find(*options.task) == &entry) {
      contest.tasks.push_back(&entry);
    }
  }
  if (options.task && contest.tasks.empty()) {
    Complain("verseny.dat has no task " + *options.task);
    return std::nullopt;
  }
  for (const TaskEntry* task : contest.tasks) {
    // A job's line to parallel is the attempt's directory and the task, a tab between them.
    if (task->name.find('\t') != std::string::npos) {
      Complain("the task name `" + task->name + "` holds a tab, which a spread run cannot carry");
      return std::nullopt;
    }
  }
  for (const std::string& work_dir : options.work_dirs) {
    if (!IsDirectory(work_dir)) {
      Complain(work_dir + ": not a directory");
      return std::nullopt;
    }
  }
  if (!CheckWorkDirs("run", options.work_dirs, contest.description)) return std::nullopt;
  // As contest run locks them: the one task asked for, by its place in verseny.dat, or all.
  std::optional<std::size_t> place;
  if (options.task) {
    place = static_cast<std::size_t>(contest.tasks.front() - contest.description.tasks.data());
  }
  std::optional<WorkLocks> locks = WorkLocks::Take("run", options.work_dirs, place);
  if (!locks) return std::nullopt;
  contest.locks = std::move(*locks);
  return contest;
}

// The hosts the jobs go to, each with its cores: every host that can be reached, when each of
// those is fit (a slow one only with --allow-slow-hosts); empty after the reasons are said.
bool ChooseHosts(const SpreadOptions& options, const LabConnections& connections,
                 const std::string& stage, SpreadPlan& plan) {
  std::string why;
  std::optional<std::vector<LabHost>> hosts = ReadHostList(options.hosts, why);
  if (!hosts) {
    Complain(why);
    return false;
  }
  const LabCheck check = CheckLab(*hosts, connections, stage);
  if (!check.failure.empty()) {
    Complain(check.failure);
    return false;
  }
  bool refused = false;
  bool only_slow = true;
  for (const HostVerdict& verdict : check.hosts) {
    if (!verdict.Reached()) {
      Complain(VerdictLine(verdict) + "; its jobs go to the other hosts");
      continue;
    }
    if (!verdict.Fit()) {
      const bool taken = verdict.problems.empty() && options.allow_slow_hosts;
      Complain(VerdictLine(verdict) + (taken ? "; taken, as --allow-slow-hosts says" : ""));
      if (taken) {
        plan.hosts.push_back(verdict.host);
        plan.cores.push_back(verdict.report->cores);
        continue;
      }
      refused = true;
      only_slow = only_slow && verdict.problems.empty();
      continue;
    }
    plan.hosts.push_back(verdict.host);
    plan.cores.push_back(verdict.report->cores);
  }
  if (refused) {
    Complain(std::string("nothing was run: leave the hosts that are not ready out of the list") +
             (only_slow ? ", or give --allow-slow-hosts" : ""));
    return false;
  }
  if (plan.hosts.empty()) {
    Complain("no host can be reached, so nothing was run");
    return false;
  }
  return true;
}

// The stage's directories: the hosts' check, the attempts and the tasks' files.
bool MakeStageDirs(const std::string& stage) {
  for (const char* dir : {"check", "q", "tasks"}) {
    std::error_code error;
    if (!fs::create_directory(InDirectory(stage, dir), error)) {
      Complain("cannot make a directory for the spread run's files: " + error.message());
      return false;
    }
  }
  return true;
}

// Each task's files, copied once into the stage; empty after a complaint.
std::optional<std::vector<std::unique_ptr<StagedTask>>> StageTasks(const Contest& contest,
                                                                   const std::string& stage) {
  std::vector<std::unique_ptr<StagedTask>> staged;
  for (std::size_t t = 0; t < contest.tasks.size(); ++t) {
    std::string why;
    std::optional<StagedTask> task =
        StageTask(contest.description.directory, *contest.tasks[t],
                  InDirectory(InDirectory(stage, "tasks"), std::to_string(t)), why);
    if (!task) {
      Complain(why);
      return std::nullopt;
    }
    staged.push_back(std::make_unique<StagedTask>(std::move(*task)));
  }
  return staged;
}

// The pairs that get a job, into `plan`: not those without a program, nor, with --resume,
// those whose run record says they ran to the end (each said on standard output). The number
// of the latter.
std::size_t PlanJobs(const SpreadOptions& options, const Contest& contest,
                     const std::vector<std::unique_ptr<StagedTask>>& staged, SpreadPlan& plan) {
  const JobGrid grid(options.work_dirs.size(), contest.tasks.size());
  std::size_t given = 0;
  for (std::size_t job = 0; job < grid.Jobs(); ++job) {
    const JobCell cell = grid.At(job);
    const TaskEntry* entry = contest.tasks[cell.task];
    SentJob sent{entry,
                 options.work_dirs[cell.work_dir],
                 {},
                 staged[cell.task]->inputs,
                 options.io.value_or(contest.config.IoOf(entry->key)),
                 contest.description.directory,
                 contest.config.LimitsOf(entry->key)};
    const std::string& task = sent.task->name;
    const std::string program = InDirectory(sent.work_dir, task + ".exe");
    std::string why;
    std::optional<FileDigest> digest;
    if (IsPlainFile(program)) digest = DigestOfFile(program, why);
    if (!digest) {
      ContestantRun missing;
      missing.not_run = "no " + task + ".exe";
      std::cout << sent.work_dir << ": " << task << ": " << missing.not_run << ", not run\n";
      plan.summary.Add(*entry, missing);
      continue;
    }
    sent.program = *digest;
    std::optional<JobManifest> earlier;
    if (options.resume) earlier = FinishedEarlier(sent);
    if (earlier) {
      std::cout << sent.work_dir << ": " << task << ": ran to its end before, on " << earlier->host
                << "; not run again\n";
      ++given;
      continue;
    }
    plan.jobs.push_back(sent);
    plan.staged.push_back(staged[cell.task].get());
  }
  std::cout.flush();
  return given;
}

}  // namespace

int RunSpread(const SpreadOptions& options) {
  std::optional<Contest> contest = FindContest(options);
  if (!contest) return 2;
  if (options.before_runs && !options.before_runs(contest->description)) return 2;
  // From here on a Ctrl-C is the run's to act on, so that its own files go with it.
  const InterruptStop stop(OnStop::kNoteOnly);
  Stage stage;
  if (stage.Path().empty() || !MakeStageDirs(stage.Path())) {
    if (stage.Path().empty()) Complain("cannot make a directory for the spread run's files");
    return 2;
  }
  const LabConnections connections(stage.Path());
  SpreadPlan plan;
  plan.stage = stage.Path();
  plan.jobs_per_host = options.jobs_per_host;
  plan.io = options.io;
  if (!ChooseHosts(options, connections, InDirectory(stage.Path(), "check"), plan)) return 2;
  std::optional<std::vector<std::unique_ptr<StagedTask>>> staged =
      StageTasks(*contest, stage.Path());
  if (!staged) return 2;
  const std::size_t given = PlanJobs(options, *contest, *staged, plan);
  if (stop.Signal() != 0) return 128 + stop.Signal();
  return SpreadJobs(plan, connections, stop, given).Run();
}

}  // namespace contest
