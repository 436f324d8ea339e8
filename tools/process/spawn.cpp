#include "tools/process/spawn.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace process {

namespace {

// The steps between fork and exec, in the order the child takes them; a failure is reported
// to the parent as the step and its errno.
enum Step : int {
  kGroup,
  kCgroup,
  kAffinity,
  kFiles,
  kDirectory,
  kLimits,
  kUser,
  kParent,
  kExec,
  kSteps
};
constexpr const char* kStepNames[] = {"setpgid", "cgroup", "sched_setaffinity",
                                      "dup2",    "chdir",  "setrlimit",
                                      "setuid",  "prctl",  "exec"};
static_assert(std::size(kStepNames) == kSteps);

struct StartFailure {
  int step;
  int error;
};

[[noreturn]] void FailStart(int report, Step step) {
  StartFailure failure{step, errno};
  ssize_t ignored = ::write(report, &failure, sizeof failure);
  (void)ignored;
  ::_exit(127);
}

// Only async-signal-safe calls: the parent may have other threads, whose locks the child
// inherits held.
[[noreturn]] void StartChild(const Plan& plan, int report) {
  const Launch& launch = *plan.launch;
  if (::setpgid(0, 0) != 0) FailStart(report, kGroup);
  // "0" moves the writer: the program and all it starts are in the cgroup from here on.
  if (plan.cgroup_procs.is_open() && ::write(plan.cgroup_procs.get(), "0\n", 2) != 2) {
    FailStart(report, kCgroup);
  }
  if (plan.cpus && ::sched_setaffinity(0, sizeof *plan.cpus, &*plan.cpus) != 0) {
    FailStart(report, kAffinity);
  }
  if ((plan.input.is_open() && ::dup2(plan.input.get(), STDIN_FILENO) < 0) ||
      (plan.output_fd >= 0 && ::dup2(plan.output_fd, STDOUT_FILENO) < 0) ||
      (plan.errors_fd >= 0 && ::dup2(plan.errors_fd, STDERR_FILENO) < 0)) {
    FailStart(report, kFiles);
  }
  // What this process itself inherited without close-on-exec (a jury's script may hold a log
  // or a pipe open) is not the program's: only the standard files and those asked for pass.
  if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
    rlimit open_files{};
    ::getrlimit(RLIMIT_NOFILE, &open_files);
    const int last = open_files.rlim_cur < 65536 ? static_cast<int>(open_files.rlim_cur) : 65536;
    for (int fd = 3; fd < last; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  for (int fd : launch.inherited_descriptors) {
    if (::fcntl(fd, F_SETFD, 0) != 0) FailStart(report, kFiles);
  }
  if (!launch.work_dir.empty() && ::chdir(launch.work_dir.c_str()) != 0)
    FailStart(report, kDirectory);
  for (const Limit& limit : launch.limits) {
    rlimit value{limit.value, limit.value};
    if (::setrlimit(limit.resource, &value) != 0) FailStart(report, kLimits);
  }
  if (launch.user) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(*launch.user) != 0 ||
        ::setuid(*launch.user) != 0) {
      FailStart(report, kUser);
    }
  }
  // After the change of user, which clears the request.
  if (launch.die_with_parent) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) FailStart(report, kParent);
    if (::getppid() != plan.parent) ::_exit(127);  // it died before the request
  }
  // A disposition of "ignore" and the signal mask survive exec; the program starts with
  // neither.
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (launch.search_path) {
    ::execvpe(plan.program.c_str(), plan.argv.data(), plan.envp.data());
  } else {
    ::execve(plan.program.c_str(), plan.argv.data(), plan.envp.data());
  }
  FailStart(report, kExec);
}

}  // namespace

std::variant<Child, StartError> Spawn(Plan& plan) {
  Pipe report;
  if (!report.Open()) return StartError{"pipe", errno};
  const pid_t pid = ::fork();
  if (pid == 0) StartChild(plan, report.write.get());
  if (pid < 0) return StartError{"fork", errno};
  ::setpgid(pid, pid);  // also here, so that the group exists before the first kill
  Child child(pid);
  report.write.Close();
  plan.CloseChildEnds();

  // End of file once the exec has closed the child's end.
  StartFailure failure{};
  ssize_t got;
  do got = ::read(report.read.get(), &failure, sizeof failure);
  while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof failure)) return child;
  child.Reap();
  return StartError{kStepNames[failure.step], failure.error};
}

}  // namespace process
