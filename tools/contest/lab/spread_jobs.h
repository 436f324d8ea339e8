// The jobs of a spread run and their attempts: each job staged and queued to parallel, each
// attempt's start and end followed, a result taken when it checks, an attempt that gave none
// queued again, until every job has its result or has failed too often.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/files/interrupt.h"
#include "tools/contest/lab/host_list.h"
#include "tools/contest/lab/job_stage.h"
#include "tools/contest/lab/lab_ssh.h"
#include "tools/contest/lab/returned_job.h"
#include "tools/contest/lab/spread_parallel.h"
#include "tools/contest/lab/spread_progress.h"
#include "tools/contest/runner/run_summary.h"

namespace contest {

struct SpreadPlan {
  std::string stage;                      // the run's own directory (job_stage.h)
  std::vector<LabHost> hosts;             // those the jobs go to
  std::vector<int> cores;                 // of each, as it reported them
  std::vector<SentJob> jobs;              // each with its task's files staged
  std::vector<const StagedTask*> staged;  // by job
  std::optional<int> jobs_per_host;
  std::optional<IoMode> io;  // --io, which the hosts get; absent, each task's from run.conf
  RunSummary summary;        // of the pairs that need no job: no program
};

// An attempt that gives no result the run can take is run again, this many times in all.
inline constexpr int kAttemptsPerJob = 3;

class SpreadJobs {
 public:
  // `given`: the jobs that need no run, counted as done. `stop` is the run's Ctrl-C.
  SpreadJobs(const SpreadPlan& plan, const LabConnections& connections, const InterruptStop& stop,
             std::size_t given);

  // Runs every job; the codes of RunSpread, the messages said.
  int Run();

 private:
  struct Attempt {
    std::size_t job = 0;
    std::string dir;                 // in the stage
    std::vector<std::string> hosts;  // where it started, in order
  };
  struct Round {
    std::unique_ptr<SpreadParallel> parallel;
    std::map<std::size_t, Attempt> attempts;  // by parallel's job number
  };

  std::vector<std::string> Command(const std::string& round_dir) const;
  std::optional<Attempt> Stage(std::size_t job);
  bool StartRound(std::string& why);
  void OnStarted(Round& round, const ParallelEvent& event);
  void OnEnded(Round& round, const ParallelEvent& event);
  void Take(const Attempt& attempt, JobManifest record, const std::string& host);
  void Again(std::size_t job, const std::string& why);
  void Settle(bool ran);
  void Say(const std::string& line, bool error);
  void Look();
  void Unfinished(Round& round);
  bool AllSettled() const { return settled_ == plan_.jobs.size(); }
  int Interrupted(int signal);
  int Ended();

  const SpreadPlan& plan_;
  const LabConnections& connections_;
  SpreadProgress progress_;
  ProgressDisplay display_;
  const InterruptStop& stop_;
  RunSummary summary_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::vector<Round> rounds_;
  std::vector<std::size_t> waiting_;  // jobs for the next round
  std::vector<int> tries_;            // by job
  std::vector<bool> done_;            // by job: its result is in place
  std::size_t settled_ = 0;           // jobs done or failed for good
  bool all_ran_ = true;
};

}  // namespace contest
