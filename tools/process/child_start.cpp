#include "tools/process/child_start.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <linux/keyctl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace process {

namespace {

// Each step leaves errno set when it fails.
bool MakeGroup(const ChildStart&) {
  return ::setpgid(0, 0) == 0;
}

// "0" moves the writer: the program and all it starts are in the cgroups from here on.
bool JoinCgroups(const ChildStart& start) {
  for (std::size_t i = 0; i < start.cgroup_count; ++i) {
    if (::write(start.cgroup_procs[i], "0\n", 2) != 2) return false;
  }
  return true;
}

bool PinToCore(const ChildStart& start) {
  return start.cpus == nullptr || ::sched_setaffinity(0, sizeof *start.cpus, start.cpus) == 0;
}

bool MakeStandard(int fd, int standard) {
  return fd < 0 || ::dup2(fd, standard) >= 0;
}

// What this process itself inherited without close-on-exec (a jury's script may hold a log or
// a pipe open) is not the program's: only the standard files and those asked for pass.
bool SetFiles(const ChildStart& start) {
  if (!MakeStandard(start.input, STDIN_FILENO) || !MakeStandard(start.output, STDOUT_FILENO) ||
      !MakeStandard(start.errors, STDERR_FILENO)) {
    return false;
  }
  if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
    rlimit open_files{};
    ::getrlimit(RLIMIT_NOFILE, &open_files);
    const int last = open_files.rlim_cur < 65536 ? static_cast<int>(open_files.rlim_cur) : 65536;
    for (int fd = 3; fd < last; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  for (std::size_t i = 0; i < start.inherited_count; ++i) {
    if (::fcntl(start.inherited[i], F_SETFD, 0) != 0) return false;
  }
  return true;
}

bool EnterDirectory(const ChildStart& start) {
  return start.work_dir == nullptr || ::chdir(start.work_dir) == 0;
}

bool SetLimits(const ChildStart& start) {
  for (std::size_t i = 0; i < start.limit_count; ++i) {
    const rlimit value{start.limits[i].value, start.limits[i].value};
    if (::setrlimit(start.limits[i].resource, &value) != 0) return false;
  }
  return true;
}

// By the system calls themselves: the C library's wrappers would have every thread it knows of
// change its ids too, and the threads it knows of are the parent's.
bool BecomeUser(const ChildStart& start) {
  return !start.change_user ||
         (::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setgid, start.user) == 0 &&
          ::syscall(SYS_setuid, start.user) == 0);
}

// As the program's own user: a keyring belongs to the user that makes it.
bool NewSessionKeyring(const ChildStart& start) {
  return !start.new_session_keyring ||
         ::syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, nullptr) >= 0;
}

// After the change of user, which clears the request.
bool DieWithParent(const ChildStart& start) {
  if (!start.die_with_parent) return true;
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
  if (::getppid() != start.parent) ::_exit(127);  // it died before the request
  return true;
}

struct Step {
  const char* name;
  bool (*take)(const ChildStart&);
};

// In this order: the group first, so that a kill of the group reaches all the program starts.
constexpr Step kSteps[] = {
    {"setpgid", MakeGroup}, {"cgroup", JoinCgroups},       {"sched_setaffinity", PinToCore},
    {"dup2", SetFiles},     {"chdir", EnterDirectory},     {"setrlimit", SetLimits},
    {"setuid", BecomeUser}, {"keyctl", NewSessionKeyring}, {"prctl", DieWithParent},
};

// A disposition of "ignore" and the signal mask survive exec; the program starts with neither.
// The dispositions go first: until the mask is cleared no handler of the parent's can run here.
void ResetSignals() {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Tries the executables in turn as exec along PATH does: one that is missing or may not be
// run passes to the next, any other failure ends the search. Returns with errno set.
void Exec(const ChildStart& start) {
  bool denied = false;
  for (char* const* file = start.executables; *file != nullptr; ++file) {
    ::execve(*file, start.argv, start.envp);
    switch (errno) {
      case EACCES:
        denied = true;
        break;
      case ENOENT:
      case ENOTDIR:
      case ESTALE:
      case ENODEV:
      case ETIMEDOUT:
        break;
      default:
        return;
    }
  }
  if (denied) errno = EACCES;
}

[[noreturn]] void Fail(ChildStart& start, const char* step) {
  start.failure = {step, errno};
  ::_exit(127);
}

}  // namespace

int StartChild(void* argument) {
  ChildStart& start = *static_cast<ChildStart*>(argument);
  for (const Step& step : kSteps) {
    if (!step.take(start)) Fail(start, step.name);
  }
  ResetSignals();
  Exec(start);
  Fail(start, "exec");
}

}  // namespace process
