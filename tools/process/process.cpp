// How a run goes, and what holds throughout it.
//
// A run has four phases, each in its own file. The plan (plan.cpp) makes in this process all
// that the child needs: the argument and environment arrays, the files that exec tries along
// PATH, the opened files and pipes, the cgroup's procs file, the core set. The spawn
// (spawn.cpp) starts the child sharing this process's memory, on a stack of its own, and waits
// until the child has execed or exited. Between its start and its exec the child
// (child_start.cpp) reads only a record of plain values made from the plan and calls only
// async-signal-safe system call wrappers: it allocates nothing and takes no lock, since other
// threads of this process go on meanwhile and may hold any lock; it writes to the shared memory
// only the step that failed and its errno, into that record, and the child is then reaped
// before the spawn returns. This thread blocks every signal around the start, so that no handler
// of this process runs in the child. Supervision (supervise.cpp) reads the captured streams,
// stops the program at the timeout and notices its end. The reaping and the classification
// (here) take the status and the resource usage and tell how the program ended.
//
// Descriptors: every one this process opens is close-on-exec and owned by a Descriptor. The
// plan owns the program's standard files and this process's ends of the pipes; the spawn closes
// this process's copies of what the child took, so that a captured pipe reads its end once the
// program and all it started have closed their side; supervision closes each captured end when
// it reads its end. The program gets no other descriptor but those the launch hands on.
//
// The group: the child makes a process group of its own, whose id is its process id, before
// any other step, so everything the program starts is in it unless it leaves. The group is in
// StopAllProcesses's table from the start until just before the leader is reaped. It is killed
// at the timeout (unless the launch stops it otherwise), when the program ends (unless the
// launch keeps it), when supervision cannot go on and when the run is left by an exception:
// always before the leader is reaped, never after, when its id may be a stranger's.
#include "tools/process/process.h"

#include <sys/wait.h>

#include <variant>

#include "tools/process/child.h"
#include "tools/process/plan.h"
#include "tools/process/spawn.h"
#include "tools/process/supervise.h"

namespace process {

namespace {

Result NotStarted(const StartError& error) {
  Result result;
  result.start_step = error.step;
  result.start_error = error.error;
  return result;
}

void Classify(const Reaped& reaped, const Supervision& supervision, Result& result) {
  const rusage& usage = reaped.usage;
  result.cpu_microseconds =
      (static_cast<std::int64_t>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 +
      usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  result.peak_rss_kib = usage.ru_maxrss;
  result.supervision_error = supervision.poll_error;
  if (supervision.killed_at_timeout) {
    result.end = Result::End::kTimedOut;
    result.signal = SIGKILL;
  } else if (supervision.killed_over_limit) {
    result.end = Result::End::kOverLimit;
    result.signal = SIGKILL;
  } else if (WIFEXITED(reaped.status)) {
    result.end = Result::End::kExited;
    result.exit_code = WEXITSTATUS(reaped.status);
  } else if (WIFSIGNALED(reaped.status)) {
    result.signal = WTERMSIG(reaped.status);
    result.end = Result::End::kSignalled;
    if (result.signal == SIGKILL && StopRequested()) result.end = Result::End::kStopped;
  }
}

}  // namespace

int Result::ShellStatus() const {
  switch (end) {
    case End::kExited:
      return exit_code;
    case End::kSignalled:
    case End::kTimedOut:
    case End::kOverLimit:
    case End::kStopped:
      return 128 + signal;
    case End::kNotStarted:
      break;
  }
  return -1;
}

Result RunProcess(const Launch& launch) {
  return RunProcess(launch, ::poll);
}

Result RunProcess(const Launch& launch, const PollFunction& poll) {
  Plan plan;
  if (std::optional<StartError> error = MakePlan(launch, plan)) return NotStarted(*error);
  const auto start = std::chrono::steady_clock::now();
  std::variant<Child, StartError> spawned = Spawn(plan);
  if (const StartError* error = std::get_if<StartError>(&spawned)) return NotStarted(*error);
  Child& child = std::get<Child>(spawned);

  if (launch.on_started) launch.on_started(child.pid());
  Result result;
  Capture captures[] = {{&plan.output.pipe.read, &result.output},
                        {&plan.errors.pipe.read, &result.errors}};
  const Supervision supervision = Supervise(child, launch, start, captures, poll);
  const Reaped reaped = child.Reap();
  result.wall = std::chrono::steady_clock::now() - start;
  Classify(reaped, supervision, result);
  return result;
}

}  // namespace process
