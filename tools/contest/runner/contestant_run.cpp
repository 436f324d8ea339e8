#include "tools/contest/runner/contestant_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <csignal>

#include "testlib/file_names.h"
#include "tools/contest/files/file_copy.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/runner/time_record.h"
#include "tools/process/process.h"

namespace contest {

namespace {

struct Test {
  const TaskEntry& task;
  const std::string& contest_dir;
  const RunLimits& limits;
  IoMode io;
  const std::string& work_dir;
  SandboxSlot& slot;
  std::optional<int> cpu;
};

// The record's status and ticks for how the program ended.
TestRun Classify(const Test& test, const SandboxOutcome& outcome, bool output_too_large) {
  TestRun run;
  run.ticks = TicksOfMicroseconds(outcome.cpu_microseconds);
  const std::int32_t over = TicksOverLimit(test.task);
  if (outcome.end == SandboxOutcome::End::kFailed) {
    run.status = kStatusSandboxFailure;
    run.problem = outcome.failure;
  } else if (outcome.end == SandboxOutcome::End::kWallClock || run.ticks >= over) {
    run.status = kStatusNormal;  // the ticks say "time limit"
    if (run.ticks < over) run.ticks = over;
  } else if (outcome.memory_limit_reached) {
    run.status = kStatusMemoryLimit;
  } else if (output_too_large ||
             (outcome.end == SandboxOutcome::End::kSignalled && outcome.signal == SIGXFSZ)) {
    run.status = kStatusOutputLimit;
  } else if (outcome.end == SandboxOutcome::End::kSignalled) {
    run.status = SignalStatus(outcome.signal);
  } else if (outcome.exit_code != 0) {
    run.status = ExitCodeStatus(outcome.exit_code);
  }
  return run;
}

// Removes the test's output and record; false, saying why, when one cannot be removed.
bool RemoveTestFiles(const TaskEntry& task, const std::string& work_dir, int number,
                     std::string& why) {
  return RemoveIfPresent(InDirectory(work_dir, TestFileName(task, ".ki", number)), why) &&
         RemoveIfPresent(InDirectory(work_dir, TestFileName(task, ".st", number)), why);
}

// The test's run; nothing when the runner was told to stop meanwhile, which leaves no record.
std::optional<TestRun> RunTest(const Test& test, int number) {
  const TaskEntry& task = test.task;
  const std::string output_path = InDirectory(test.work_dir, TestFileName(task, ".ki", number));
  const std::string record_path = InDirectory(test.work_dir, TestFileName(task, ".st", number));
  TestRun failed;
  failed.test = number;
  failed.status = kStatusSandboxFailure;
  const std::string input_path = test.contest_dir + TestFileName(task, ".be", number);
  if (!IsPlainFile(input_path)) {
    failed.problem = "no test input " + input_path + ", so the test was not run";
    return failed;  // no record either: the checker reports the jury's missing file
  }

  const std::string box = test.slot.NewBox(failed.problem);
  if (box.empty()) {
    if (int error = WriteNewFile(record_path, TimeRecordBytes(0, kStatusSandboxFailure), 0644)) {
      failed.problem += "; " + ErrorText(record_path, error);
    }
    return failed;
  }
  const std::string program = task.name + ".exe";
  CopyResult copied = CopyUntrustedFile(InDirectory(test.work_dir, program),
                                        InDirectory(box, program), kProgramCap, 0755);
  TestRun run;
  bool output_too_large = false;
  const std::string captured = box + ".out";  // beside the box, out of the program's sight
  const std::string given = box + ".in";
  if (!copied.copied) {
    run = failed;
    run.problem = copied.too_large
                      ? program + " is larger than " + std::to_string(kProgramCapMiB) + " MiB"
                      : copied.why;
  } else {
    SandboxRun sandbox_run;
    sandbox_run.box = box;
    sandbox_run.command = {std::string(kBoxPath) + "/" + program};
    sandbox_run.environment = BoxEnvironment();
    sandbox_run.cpu = test.cpu;
    sandbox_run.limits = TaskSandboxLimits(task, test.limits);
    std::string from;
    std::string why;
    if (test.io == IoMode::kStandard) {
      // A copy, read-only: a program can reopen its standard input by /proc/self/fd/0, and
      // must not reach the jury's file for writing that way, whichever user it runs as.
      CopyResult input = CopyUntrustedFile(input_path, given, UINT64_MAX, 0444);
      if (!input.copied) why = input.why;
      sandbox_run.input_file = given;
      sandbox_run.output_file = captured;
      from = captured;
    } else {
      CopyResult input =
          CopyUntrustedFile(input_path, InDirectory(box, task.name + ".be"), UINT64_MAX, 0644);
      if (!input.copied) why = input.why;
      from = InDirectory(box, task.name + ".ki");
    }
    if (!why.empty()) {
      run = failed;
      run.problem = why;
    } else {
      SandboxOutcome outcome = test.slot.Run(sandbox_run);
      if (process::StopRequested()) {
        ::unlink(captured.c_str());
        ::unlink(given.c_str());
        test.slot.RemoveBox(box);
        return std::nullopt;
      }
      struct stat info;
      output_too_large = ::lstat(from.c_str(), &info) == 0 &&
                         static_cast<std::uint64_t>(info.st_size) > test.limits.output_bytes;
      run = Classify(test, outcome, output_too_large);
      run.test = number;
      const bool normal = run.status == kStatusNormal && run.ticks < TicksOverLimit(task);
      if (normal && IsPlainFile(from)) {
        CopyResult output = CopyUntrustedFile(from, output_path, test.limits.output_bytes, 0644);
        if (output.too_large) run.status = kStatusOutputLimit;
        // A file the program made unreadable or replaced by something else is no output.
      }
    }
  }
  ::unlink(captured.c_str());
  ::unlink(given.c_str());
  test.slot.RemoveBox(box);
  run.test = number;
  if (int error = WriteNewFile(record_path, TimeRecordBytes(run.ticks, run.status), 0644)) {
    const std::string why = ErrorText(record_path, error);
    run.problem = run.problem.empty() ? why : run.problem + "; " + why;
  }
  return run;
}

}  // namespace

SandboxLimits TaskSandboxLimits(const TaskEntry& task, const RunLimits& limits) {
  SandboxLimits sandbox;
  const double seconds = task.TimeLimitSeconds() + limits.time_margin_microseconds / 1e6;
  sandbox.cpu_seconds = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(seconds)));
  sandbox.wall = std::chrono::milliseconds(
      static_cast<std::int64_t>(std::ceil(limits.wall_factor * sandbox.cpu_seconds * 1000)));
  sandbox.memory_bytes = limits.memory_bytes;
  sandbox.file_bytes = limits.output_bytes + 1;  // one byte more tells "over" from "at" the cap
  sandbox.processes = limits.processes;
  sandbox.open_files = limits.open_files;
  return sandbox;
}

ContestantRun RunContestant(const TaskEntry& task, const std::string& contest_dir,
                            const RunConfig& config, IoMode io, const std::string& work_dir,
                            SandboxSlot& slot, std::optional<int> cpu) {
  ContestantRun result;
  const std::string program = InDirectory(work_dir, task.name + ".exe");
  if (!IsPlainFile(program)) {
    result.not_run = "no " + task.name + ".exe";
    return result;
  }
  if (process::StopRequested()) {
    result.interrupted = true;
    return result;
  }
  // What an earlier run or the contestant left is never taken for this run's, and a run
  // stopped halfway leaves no mix of this run's records and an earlier one's.
  std::vector<std::string> not_removed(static_cast<std::size_t>(std::max(task.tests, 0)));
  for (int number = 1; number <= task.tests; ++number) {
    RemoveTestFiles(task, work_dir, number, not_removed[number - 1]);
  }
  const Test test{task, contest_dir, config.LimitsOf(task.key), io, work_dir, slot, cpu};
  for (int number = 1; number <= task.tests; ++number) {
    std::optional<TestRun> ran;
    if (!not_removed[number - 1].empty()) {
      ran = TestRun{number, 0, kStatusSandboxFailure, not_removed[number - 1]};
    } else {
      ran = RunTest(test, number);
    }
    if (!ran) {
      result.interrupted = true;
      return result;
    }
    TestRun& run = *ran;
    if (!run.problem.empty()) {
      result.problems.push_back(work_dir + ": " + task.name + " test " +
                                std::string(1, testlib::TestCharacter(number)) + ": " +
                                run.problem);
    }
    result.tests.push_back(std::move(run));
  }
  return result;
}

std::string TestRunLine(const std::string& work_dir, const TaskEntry& task, const TestRun& run) {
  return work_dir + ": " + task.name + " test " + std::string(1, testlib::TestCharacter(run.test)) +
         ": " + std::to_string(run.ticks) + " ticks, " + RunText(run.ticks, run.status, task);
}

}  // namespace contest
