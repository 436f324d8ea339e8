#include "tools/contest/runner/contestant_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "testlib/file_names.h"
#include "tools/contest/files/file_copy.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/runner/box_program.h"
#include "tools/contest/runner/run_record.h"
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
  const BoxProgram& program;
};

// The record's status and ticks for how the program ended. Output past the limit comes before
// time: the program is the first process of its namespace, where the kernel's SIGXFSZ is
// ignored, so a program that writes on and on sees its writes fail until the runner stops it,
// or the CPU limit does; it exceeded the output limit, not the time limit.
TestRun Classify(const Test& test, const SandboxOutcome& outcome, bool output_too_large) {
  TestRun run;
  run.sandbox = outcome;
  run.ticks = TicksOfMicroseconds(outcome.cpu_microseconds);
  const std::int32_t over = TicksOverLimit(test.task);
  if (outcome.end == SandboxOutcome::End::kFailed) {
    run.status = kStatusSandboxFailure;
    run.problem = outcome.failure;
  } else if (output_too_large ||
             (outcome.end == SandboxOutcome::End::kSignalled && outcome.signal == SIGXFSZ)) {
    run.status = kStatusOutputLimit;
  } else if (outcome.end == SandboxOutcome::End::kWallClock || run.ticks >= over) {
    run.status = kStatusNormal;  // the ticks say "time limit"
    if (run.ticks < over) run.ticks = over;
  } else if (outcome.memory_limit_reached) {
    run.status = kStatusMemoryLimit;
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
         RemoveIfPresent(InDirectory(work_dir, TestFileName(task, ".st", number)), why) &&
         RemoveIfPresent(InDirectory(work_dir, RunRecordName(task, number)), why);
}

TestRun SandboxFailure(int number, std::string problem) {
  return TestRun{number, 0, kStatusSandboxFailure, std::move(problem), {}};
}

// Beside the box, out of the program's sight: the copy of the test input on its standard
// input, and what it wrote on its standard output.
std::string GivenInput(const std::string& box) {
  return box + ".in";
}
std::string CapturedOutput(const std::string& box) {
  return box + ".out";
}

// Empty when the box and its files are gone; else what is left, for the jury.
std::string RemoveBoxFiles(const Test& test, const std::string& box) {
  RemoveIfPresent(CapturedOutput(box));
  RemoveIfPresent(GivenInput(box));
  std::string why;
  return test.slot.RemoveBox(box, why) ? std::string() : "the box was not removed: " + why;
}

// The program's run in `box`, without its input yet.
SandboxRun ProgramRun(const Test& test, const std::string& box) {
  SandboxRun run;
  run.box = box;
  run.command = {std::string(kBoxPath) + "/" + test.task.name + ".exe"};
  run.program = test.program.path();
  run.environment = BoxEnvironment();
  run.cpu = test.cpu;
  run.limits = ProgramLimits(test.limits, test.task.TimeLimitSeconds());
  return run;
}

// Gives the run its input as the mode says, and returns where the program's output will be;
// `why` says what failed.
std::string GiveInput(const Test& test, const std::string& input_path, SandboxRun& run,
                      std::string& why) {
  if (test.io == IoMode::kStandard) {
    // A copy, read-only: a program can reopen its standard input by /proc/self/fd/0, and
    // must not reach the jury's file for writing that way, whichever user it runs as.
    CopyResult input = CopyUntrustedFile(input_path, GivenInput(run.box), UINT64_MAX, 0444);
    if (!input.copied) why = input.why;
    run.input_file = GivenInput(run.box);
    run.output_file = CapturedOutput(run.box);
    return CapturedOutput(run.box);
  }
  CopyResult input =
      CopyUntrustedFile(input_path, InDirectory(run.box, test.task.name + ".be"), UINT64_MAX, 0644);
  if (!input.copied) why = input.why;
  return InDirectory(run.box, test.task.name + ".ki");
}

// The record of a run that ended as `outcome`; its output, at `from`, copied out after a
// normal end.
TestRun Judged(const Test& test, int number, const SandboxOutcome& outcome,
               const std::string& from) {
  const std::uint64_t output_cap = test.limits[Limit::kOutput];
  struct stat info;
  const bool output_too_large =
      ::lstat(from.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) > output_cap;
  TestRun run = Classify(test, outcome, output_too_large);
  run.test = number;
  const bool normal = run.status == kStatusNormal && run.ticks < TicksOverLimit(test.task);
  if (normal && IsPlainFile(from)) {
    const std::string output_path =
        InDirectory(test.work_dir, TestFileName(test.task, ".ki", number));
    CopyResult output = CopyUntrustedFile(from, output_path, output_cap, 0644);
    if (output.too_large) run.status = kStatusOutputLimit;
    // An output the runner could not write out is the runner's fault, for the jury to see; a
    // file the program made unreadable or replaced by something else is no output.
    if (output.target_failed) {
      run.status = kStatusSandboxFailure;
      run.problem = "the output could not be copied out: " + output.why;
    }
  }
  return run;
}

// The program bound into `box` with its input copied there, run and judged; nothing when the
// runner was told to stop meanwhile.
std::optional<TestRun> RunInBox(const Test& test, int number, const std::string& input_path,
                                const std::string& box) {
  if (test.program.path().empty()) return SandboxFailure(number, test.program.failure());
  SandboxRun run = ProgramRun(test, box);
  if (!test.slot.CountsBoxAsOne()) run.children = ChildProcesses::kRefused;
  std::string why;
  const std::string from = GiveInput(test, input_path, run, why);
  if (!why.empty()) return SandboxFailure(number, why);
  run.watched_output = from;
  const SandboxOutcome outcome = test.slot.Run(run);
  if (process::StopRequested()) return std::nullopt;
  return Judged(test, number, outcome, from);
}

// The run with its time record written; a record that cannot be written is one more problem.
TestRun Recorded(const Test& test, TestRun run) {
  const std::string record_path =
      InDirectory(test.work_dir, TestFileName(test.task, ".st", run.test));
  std::string why;
  if (int error = WriteNewFile(record_path, TimeRecordBytes(run.ticks, run.status), 0644)) {
    why = ErrorText(record_path, error);
  } else {
    WriteRunRecord(test.work_dir, test.task, run, why);
  }
  if (!why.empty()) {
    run.problem = run.problem.empty() ? why : run.problem + "; " + why;
  }
  return run;
}

// The room a test's box has: the disk limit for what the program writes, and what the runner
// puts there (under --io files, the test input).
std::uint64_t BoxBytes(const Test& test, const std::string& input_path) {
  struct stat info;
  const bool input_in_box = test.io == IoMode::kFiles && ::lstat(input_path.c_str(), &info) == 0;
  return test.limits[Limit::kDisk] + (input_in_box ? static_cast<std::uint64_t>(info.st_size) : 0);
}

// The test's run; nothing when the runner was told to stop meanwhile, which leaves no record.
std::optional<TestRun> RunTest(const Test& test, int number) {
  const std::string input_path = test.contest_dir + TestFileName(test.task, ".be", number);
  if (!IsPlainFile(input_path)) {
    // No record either: the checker reports the jury's missing file.
    return SandboxFailure(number, "no test input " + input_path + ", so the test was not run");
  }
  std::string why;
  const std::string box = test.slot.NewBox(BoxBytes(test, input_path), why);
  if (box.empty()) return Recorded(test, SandboxFailure(number, why));
  std::optional<TestRun> run = RunInBox(test, number, input_path, box);
  const std::string left = RemoveBoxFiles(test, box);
  if (!run) return std::nullopt;
  if (!left.empty()) run->problem = run->problem.empty() ? left : run->problem + "; " + left;
  return Recorded(test, std::move(*run));
}

}  // namespace

ContestantRun RunContestant(const TaskEntry& task, const std::string& contest_dir,
                            const RunConfig& config, IoMode io, const std::string& work_dir,
                            SandboxSlot& slot, std::optional<int> cpu, RunMade& made,
                            const std::vector<bool>& kept) {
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
  std::string unrecorded;
  if (!made.Begin(kept, unrecorded)) {
    result.problems.push_back(work_dir + ": " + task.name + ": not run, since its record is not " +
                              "written: " + unrecorded);
    return result;
  }
  // What an earlier run or the contestant left is never taken for this run's, and a run
  // stopped halfway leaves no mix of this run's records and an earlier one's.
  std::vector<std::string> not_removed(static_cast<std::size_t>(std::max(task.tests, 0)));
  for (int number = 1; number <= task.tests; ++number) {
    if (!kept[number - 1]) RemoveTestFiles(task, work_dir, number, not_removed[number - 1]);
  }
  // Taken once: what the contestant puts in the working directory meanwhile does not run.
  const BoxProgram box_program(slot, program);
  const Test test{task, contest_dir, config.LimitsOf(task.key), io, work_dir, slot,
                  cpu,  box_program};
  for (int number = 1; number <= task.tests; ++number) {
    if (kept[number - 1]) {
      ++result.kept;
      continue;
    }
    std::optional<TestRun> ran;
    if (!not_removed[number - 1].empty()) {
      ran = TestRun{number, 0, kStatusSandboxFailure, not_removed[number - 1], {}};
    } else {
      ran = RunTest(test, number);
    }
    if (!ran) {
      result.interrupted = true;
      return result;
    }
    TestRun& run = *ran;
    if (run.problem.empty() && run.status != kStatusSandboxFailure &&
        !made.Done(number, run.problem)) {
      run.problem = "its record is not written: " + run.problem;
    }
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
