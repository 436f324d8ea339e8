/*
 * Drives the jobs of a spread run to their end. Run stages the waiting jobs as a round with a GNU
 * parallel of its own, then keeps looking at the rounds: a job that came back is checked and
 * placed by Take, or handed to Again, which queues it for the next round or gives it up. Settle
 * counts the jobs that are finished with, which ends the loop, while done_ marks those whose
 * results are in place. Ended or Interrupted then waits for the parallels, closes the connections
 * and gives the exit code.
 */
#include "tools/contest/lab/spread_jobs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "testlib/file_names.h"
#include "tools/contest/files/file_copy.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_read.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/runner/time_record.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

constexpr useconds_t kLookInterval = 100000;
// Enough of a host's run-job messages for the first line.
constexpr std::uint64_t kErrorsCap = 64 * 1024;

std::string Named(const SentJob& job) {
  return job.work_dir + " " + job.task->name;
}

// The job run on the host: it says where it started, runs the task there in the sandbox and
// leaves its manifest, and takes the program away again before parallel brings back/ home.
std::string HostCommand(std::optional<IoMode> io) {
  const std::string mode = !io ? "" : *io == IoMode::kStandard ? "--io stdin " : "--io files ";
  // Parallel puts the attempt's directory for {1} and the task's name for {2}, the two columns
  // StartRound writes. The output of run-job is thrown away so that it cannot mix with the started
  // line, and its errors go into back/ to come home with the results. Its exit status is kept in
  // s, or that of rm would stand for the job's.
  return "printf 'started %s %s\\n' \"$PARALLEL_SEQ\" \"$PARALLEL_SSHLOGIN\"; contest run-job " +
         mode + "--manifest {1}/back/" + kManifestName +
         " -- {1}/contest {2} {1}/back >/dev/null 2>{1}/back/run-job.errors; s=$?; "
         "rm -f {1}/back/{2}.exe; exit $s";
}

// The first line the host's run-job wrote on its standard error, if it got that far.
std::string HostErrors(const std::string& back) {
  std::string errors;
  int error = 0;
  ReadUntrustedFile(InDirectory(back, "run-job.errors"), kErrorsCap, errors, error);
  return errors.substr(0, errors.find('\n'));
}

std::vector<std::string> HostNames(const std::vector<LabHost>& hosts) {
  std::vector<std::string> names;
  for (const LabHost& host : hosts) names.push_back(host.name);
  return names;
}

std::string TestCharacter(int test) {
  return std::string(1, testlib::TestCharacter(test));
}

}  // namespace

SpreadJobs::SpreadJobs(const SpreadPlan& plan, const LabConnections& connections,
                       const InterruptStop& stop, std::size_t given)
    : plan_(plan),
      connections_(connections),
      progress_(HostNames(plan.hosts), plan.jobs.size() + given),
      stop_(stop),
      summary_(plan.summary),
      tries_(plan.jobs.size(), 0),
      done_(plan.jobs.size(), false) {
  // The given jobs count in the progress total but not in settled_, which is held against
  // plan.jobs alone: with 3 to run and 3 given, the board starts at 3 of 6.
  progress_.Given(given);
  for (std::size_t job = 0; job < plan.jobs.size(); ++job) waiting_.push_back(job);
}

std::vector<std::string> SpreadJobs::Command(const std::string& round_dir) const {
  std::vector<std::string> command = connections_.Parallel();
  // The attempt's directory is sent, its back/ is fetched and the host's copy removed. --ungroup
  // lets the started line through as soon as it is printed. The retries are parallel's own, 4 for
  // three hosts, and happen within one attempt, so tries_ does not count them.
  const std::vector<std::string> options = {"--sshloginfile",
                                            InDirectory(plan_.stage, "hosts"),
                                            "--workdir",
                                            "...",
                                            "--transferfile",
                                            "{1}",
                                            "--return",
                                            "{1}/back",
                                            "--cleanup",
                                            "--retries",
                                            std::to_string(plan_.hosts.size() + 1),
                                            "--joblog",
                                            InDirectory(round_dir, "jobs.log"),
                                            "--ungroup",
                                            "--colsep",
                                            "\t"};
  command.insert(command.end(), options.begin(), options.end());
  if (plan_.jobs_per_host) {
    command.push_back("-j");
    command.push_back(std::to_string(*plan_.jobs_per_host));
  }
  command.push_back(HostCommand(plan_.io));
  return command;
}

void SpreadJobs::Say(const std::string& line, bool error) {
  display_.Hide();
  (error ? std::cerr : std::cout) << line << std::endl;
}

void SpreadJobs::Settle(bool ran) {
  // To be reached once for each job: AllSettled tests for equality, so a job settled twice would
  // end the loop early or carry the count past its mark.
  all_ran_ = all_ran_ && ran;
  ++settled_;
}

// The job's next attempt laid out in the stage; empty when it cannot be sent.
std::optional<SpreadJobs::Attempt> SpreadJobs::Stage(std::size_t job) {
  const SentJob& sent = plan_.jobs[job];
  // The try is part of the name, so job 0 goes out from q/0-1 first and q/0-2 next, and files of a
  // failed try cannot mix with those of a later one.
  const std::string dir = "q/" + std::to_string(job) + "-" + std::to_string(++tries_[job]);
  std::string why;
  std::optional<FileDigest> program = StageAttempt(*plan_.staged[job], *sent.task, sent.work_dir,
                                                   InDirectory(plan_.stage, dir), why);
  // CheckReturned holds the result against the digest in sent.program, so a program that has
  // changed since would be refused on its return. It is not sent at all, and the job fails without
  // another try.
  if (program && *program == sent.program) return Attempt{job, dir, {}};
  Say("contest run: " + Named(sent) +
          ": cannot be sent: " + (program ? sent.task->name + ".exe changed during the run" : why),
      true);
  Settle(false);
  return std::nullopt;
}

// The waiting jobs, staged, as one more parallel of their own.
bool SpreadJobs::StartRound(std::string& why) {
  const std::string dir =
      InDirectory(plan_.stage, std::string("r").append(std::to_string(rounds_.size() + 1)));
  if (::mkdir(dir.c_str(), 0755) != 0) {
    why = "cannot make " + dir;
    return false;
  }
  Round round;
  std::vector<std::string> lines;
  for (std::size_t job : waiting_) {
    std::optional<Attempt> attempt = Stage(job);
    if (!attempt) continue;
    lines.push_back(attempt->dir + "\t" + plan_.jobs[job].task->name);
    // Parallel numbers its input lines from 1, and the line is already added here, so the size is
    // that line's number. A job that could not be staged adds no line and uses up no number.
    round.attempts[lines.size()] = std::move(*attempt);
  }
  waiting_.clear();
  if (lines.empty()) return true;
  round.parallel =
      std::make_unique<SpreadParallel>(Command(dir), plan_.stage, dir, std::move(lines));
  if (!round.parallel->Start(why)) return false;
  rounds_.push_back(std::move(round));
  return true;
}

void SpreadJobs::OnStarted(Round& round, const ParallelEvent& event) {
  auto found = round.attempts.find(event.seq);
  if (found == round.attempts.end()) return;
  Attempt& attempt = found->second;
  // A second start under the same number means that parallel tried the job again after the
  // previous host failed; that host is charged with the failure here, and the last one in OnEnded.
  if (!attempt.hosts.empty()) {
    progress_.Failed(attempt.hosts.back());
    Say("contest run: host " + attempt.hosts.back() + " failed while running " +
            Named(plan_.jobs[attempt.job]) + "; the job runs again",
        true);
  }
  attempt.hosts.push_back(event.host);
  progress_.Started(event.host);
}

void SpreadJobs::OnEnded(Round& round, const ParallelEvent& event) {
  auto found = round.attempts.find(event.seq);
  if (found == round.attempts.end()) return;
  // A copy, since the erase on the next line would leave a reference dangling. With the attempt
  // out of the map, a repeated event finds nothing and Unfinished does not queue the job a second
  // time.
  const Attempt attempt = found->second;
  round.attempts.erase(found);
  const SentJob& sent = plan_.jobs[attempt.job];
  const std::string back = InDirectory(InDirectory(plan_.stage, attempt.dir), "back");
  std::string why;
  // The files decide, not the exit value: a job that ended with an error but whose files check is
  // still taken.
  std::optional<JobManifest> record = CheckReturned(sent, back, why);
  if (record) {
    Take(attempt, std::move(*record), event.host);
  } else {
    // An attempt that never said it started there failed before it ran.
    if (attempt.hosts.empty()) {
      progress_.FailedBeforeStart(event.host);
    } else {
      progress_.Failed(attempt.hosts.back());
    }
    if (event.exit_value != 0 || event.signal != 0) {
      const std::string errors = HostErrors(back);
      why = "it ended with exit value " + std::to_string(event.exit_value) +
            (errors.empty() ? "" : ": " + errors);
      Again(attempt.job, Named(sent) + ": " + event.host + " gave no result (" + why + ")");
    } else {
      Again(attempt.job, Named(sent) + ": the files from " + event.host +
                             " are not as its manifest says: " + why);
    }
  }
  std::error_code ignored;
  fs::remove_all(InDirectory(plan_.stage, attempt.dir), ignored);
}

void SpreadJobs::Again(std::size_t job, const std::string& why) {
  // Stage has already counted the try: with a limit of 3, failures of tries 1 and 2 queue the job
  // again, and that of try 3 gives it up.
  if (tries_[job] < kAttemptsPerJob) {
    Say("contest run: " + why + "; the job runs again", true);
    waiting_.push_back(job);
    return;
  }
  Say("contest run: " + why + "; given up after " + std::to_string(kAttemptsPerJob) + " attempts",
      true);
  Settle(false);
}

// The test lines of the job as contest run prints them, and the runner's problems.
void SpreadJobs::Take(const Attempt& attempt, JobManifest record, const std::string& host) {
  const SentJob& sent = plan_.jobs[attempt.job];
  const TaskEntry& task = *sent.task;
  const std::string back = InDirectory(InDirectory(plan_.stage, attempt.dir), "back");
  // Set before PlaceReturned, which writes the manifest with the host's name in it.
  record.host = host;
  progress_.Done(host);
  ContestantRun ran;
  std::string why;
  if (!PlaceReturned(sent, record, back, why)) {
    Say("contest run: " + Named(sent) + ": the results cannot be put in place: " + why, true);
    Settle(false);
    return;
  }
  done_[attempt.job] = true;
  for (int test = 1; test <= task.tests; ++test) {
    // Stays as it is, 0 ticks and a sandbox failure, when the test's time record cannot be read,
    // so that the test still gets its line.
    TestRun run{test, 0, kStatusSandboxFailure, "", std::nullopt};
    std::string bytes;
    int error = 0;
    if (ReadUntrustedFile(InDirectory(sent.work_dir, TestFileName(task, ".st", test)), 8, bytes,
                          error) == ReadEnd::kRead) {
      ParseTimeRecord(bytes, run.ticks, run.status);
    }
    Say(TestRunLine(sent.work_dir, task, run), false);
    ran.tests.push_back(std::move(run));
  }
  summary_.Add(task, ran);
  for (const ListedProblem& problem : record.problems) {
    Say("contest run: " + sent.work_dir + ": " + task.name + " test " +
            TestCharacter(problem.test) + ": " + problem.text + ", on host " + host,
        true);
  }
  // Problems on the host make the exit code 1, though done_ is set and the results stay in place.
  Settle(record.problems.empty());
}

// A round whose parallel ended with attempts it never reported: parallel itself failed.
void SpreadJobs::Unfinished(Round& round) {
  if (round.attempts.empty()) return;
  const std::string tail = round.parallel->ErrorsTail();
  const std::string said = tail.empty() ? "" : ": " + tail.substr(0, tail.find('\n'));
  for (const auto& [seq, attempt] : round.attempts) {
    Again(attempt.job, Named(plan_.jobs[attempt.job]) + ": GNU parallel ended (exit code " +
                           std::to_string(round.parallel->Wait().ShellStatus()) +
                           ") before the job did" + said);
  }
  // Look comes back to ended rounds on later turns; without this it would queue the same jobs
  // again.
  round.attempts.clear();
}

// One look at every round's files, and the waiting jobs started.
void SpreadJobs::Look() {
  for (Round& round : rounds_) {
    // Must be asked before Poll. Were it asked after, parallel could report its last job and exit
    // between the two, and Unfinished would run again a job whose result had just come in.
    const bool ended = round.parallel->Ended();
    for (const ParallelEvent& event : round.parallel->Poll()) {
      if (event.kind == ParallelEvent::Kind::kStarted) {
        OnStarted(round, event);
      } else {
        OnEnded(round, event);
      }
    }
    if (ended) Unfinished(round);
  }
  display_.Show(progress_.Board());
}

int SpreadJobs::Run() {
  const std::string logins = InDirectory(plan_.stage, "hosts");
  if (const int error = WriteNewFile(logins, SshloginFile(plan_.hosts, plan_.cores), 0644);
      error != 0) {
    std::cerr << "contest run: " << ErrorText(logins, error) << "\n";
    return 2;
  }
  std::string why;
  while (!AllSettled() && stop_.Signal() == 0) {
    if (!waiting_.empty() && !StartRound(why)) {
      std::cerr << "contest run: " << why << "\n";
      break;
    }
    Look();
    if (!AllSettled()) ::usleep(kLookInterval);
  }
  if (stop_.Signal() != 0) return Interrupted(stop_.Signal());
  return Ended();
}

// Parallel is told to end its jobs, and the shared connections are closed, which ends the jobs
// on the hosts; what came back whole meanwhile is still taken.
int SpreadJobs::Interrupted(int signal) {
  // All are told to stop before any is waited for, so they wind down together. The polling comes
  // after the waits, when no more events can be added.
  for (Round& round : rounds_) round.parallel->Stop();
  connections_.Close();
  for (Round& round : rounds_) round.parallel->Wait();
  waiting_.clear();
  for (Round& round : rounds_) {
    for (const ParallelEvent& event : round.parallel->Poll()) {
      // Starts are skipped here: OnStarted could announce that a job runs again, and no round
      // follows.
      if (event.kind == ParallelEvent::Kind::kEnded) OnEnded(round, event);
    }
  }
  display_.Hide();
  std::cerr << "contest run: interrupted (signal " << signal
            << "); these did not run, run them again before grading (with --resume, contest "
               "run runs only these):\n";
  for (std::size_t job = 0; job < plan_.jobs.size(); ++job) {
    // Jobs given up after their last attempt are listed too, since done_ marks placed results and
    // not settled jobs.
    if (!done_[job]) std::cerr << "  " << Named(plan_.jobs[job]) << "\n";
  }
  // The shell's form for a death by signal: SIGINT, number 2, gives 130.
  return 128 + signal;
}

int SpreadJobs::Ended() {
  for (Round& round : rounds_) round.parallel->Wait();
  display_.Hide();
  // Jobs are left unsettled here when StartRound failed and broke the loop.
  if (!AllSettled()) {
    std::cerr << "contest run: these jobs were not run:\n";
    for (std::size_t job = 0; job < plan_.jobs.size(); ++job) {
      if (!done_[job]) std::cerr << "  " << Named(plan_.jobs[job]) << "\n";
    }
    all_ran_ = false;
  }
  connections_.Close();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
  std::cout << summary_.Line(took.count()) << "\n" << progress_.Summary() << std::flush;
  return all_ran_ ? 0 : 1;
}

}  // namespace contest
