#include "tools/process/process.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "tools/process/descriptor.h"
#include "tools/process/live_groups.h"

extern char** environ;

namespace process {

namespace {

// The steps between fork and exec, in the order the child takes them; a failure is reported
// to the parent as the step and its errno.
enum Step : int {
  kGroup,
  kCgroup,
  kParent,
  kAffinity,
  kFiles,
  kDirectory,
  kLimits,
  kUser,
  kExec,
  kSteps
};
constexpr const char* kStepNames[] = {"setpgid",           "cgroup", "prctl",
                                      "sched_setaffinity", "dup2",   "chdir",
                                      "setrlimit",         "setuid", "exec"};
static_assert(std::size(kStepNames) == kSteps);

struct StartFailure {
  int step;
  int error;
};

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

Result NotStarted(const char* step, int error) {
  Result result;
  result.start_step = step;
  result.start_error = error;
  return result;
}

[[noreturn]] void FailStart(int report, Step step) {
  StartFailure failure{step, errno};
  ssize_t ignored = ::write(report, &failure, sizeof failure);
  (void)ignored;
  ::_exit(127);
}

// What the child needs after fork, all made before it.
struct ChildPlan {
  const Launch* launch;
  int input = -1;  // -1: keep this process's
  int output = -1;
  int errors = -1;
  const cpu_set_t* cpus = nullptr;
  const char* program;
  char** argv;
  char** envp;
  int report;
  pid_t parent;
  int cgroup_procs = -1;  // the cgroup's cgroup.procs, open for writing
};

// Only async-signal-safe calls: the parent may have other threads, whose locks the child
// inherits held.
[[noreturn]] void StartChild(const ChildPlan& plan) {
  const Launch& launch = *plan.launch;
  const int report = plan.report;
  if (::setpgid(0, 0) != 0) FailStart(report, kGroup);
  // "0" moves the writer: the program and all it starts are in the cgroup from here on.
  if (plan.cgroup_procs >= 0 && ::write(plan.cgroup_procs, "0\n", 2) != 2) {
    FailStart(report, kCgroup);
  }
  if (launch.die_with_parent) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) FailStart(report, kParent);
    if (::getppid() != plan.parent) ::_exit(127);  // it died before the request
  }
  if (plan.cpus != nullptr && ::sched_setaffinity(0, sizeof *plan.cpus, plan.cpus) != 0) {
    FailStart(report, kAffinity);
  }
  if ((plan.input >= 0 && ::dup2(plan.input, STDIN_FILENO) < 0) ||
      (plan.output >= 0 && ::dup2(plan.output, STDOUT_FILENO) < 0) ||
      (plan.errors >= 0 && ::dup2(plan.errors, STDERR_FILENO) < 0)) {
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
  // A disposition of "ignore" and the signal mask survive exec; the program starts with
  // neither.
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  if (launch.search_path) {
    ::execvpe(plan.program, plan.argv, plan.envp);
  } else {
    ::execve(plan.program, plan.argv, plan.envp);
  }
  FailStart(report, kExec);
}

// Readable once the process has ended; -1 where the kernel has none (then the loop looks
// every few milliseconds). Called through syscall: the C library's declaration is not usable
// from C++ in every release.
int PidDescriptor(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool Ended(pid_t child) {
  siginfo_t info = {};
  return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

}  // namespace

int Result::ShellStatus() const {
  switch (end) {
    case End::kExited:
      return exit_code;
    case End::kSignalled:
    case End::kTimedOut:
    case End::kStopped:
      return 128 + signal;
    case End::kNotStarted:
      break;
  }
  return -1;
}

Result RunProcess(const Launch& launch) {
  // Everything the child needs is made here, before fork.
  std::vector<std::string> arguments = launch.argv;
  const std::string program =
      launch.program.empty() && !arguments.empty() ? arguments[0] : launch.program;
  if (program.empty()) return NotStarted("exec", ENOENT);
  if (arguments.empty()) arguments.push_back(program);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<std::string> environment;
  if (launch.environment) {
    environment = *launch.environment;
  } else {
    for (char** variable = environ; *variable != nullptr; ++variable) {
      environment.emplace_back(*variable);
    }
  }
  std::vector<char*> envp = Pointers(environment);
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (launch.cpu) CPU_SET(*launch.cpu, &cpus);

  Descriptor input;
  if (!launch.inherit_input) {
    const std::string& path = launch.input_file.empty() ? "/dev/null" : launch.input_file;
    input.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (input.get() < 0) return NotStarted("open", errno);
  }
  Pipe output_pipe;
  Pipe errors_pipe;
  Descriptor output_file;
  Descriptor errors_file;
  auto prepare = [](Sink sink, const std::string& path, Pipe& pipe, Descriptor& file) {
    if (sink == Sink::kCapture) return pipe.Open();
    if (sink == Sink::kFile || sink == Sink::kNull) {
      const char* name = sink == Sink::kNull ? "/dev/null" : path.c_str();
      file.Reset(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
      return file.get() >= 0;
    }
    return true;
  };
  if (!prepare(launch.output, launch.output_file, output_pipe, output_file) ||
      !prepare(launch.errors, launch.errors_file, errors_pipe, errors_file)) {
    return NotStarted("open", errno);
  }
  auto child_end = [](Sink sink, Pipe& pipe, Descriptor& file) {
    return sink == Sink::kCapture ? pipe.write.get() : file.get();
  };
  const int output_fd = child_end(launch.output, output_pipe, output_file);
  const int errors_fd = launch.errors == Sink::kSameAsOutput
                            ? (launch.output == Sink::kInherit ? STDOUT_FILENO : output_fd)
                            : child_end(launch.errors, errors_pipe, errors_file);
  Descriptor cgroup_procs;
  if (!launch.cgroup.empty()) {
    cgroup_procs.Reset(::open((launch.cgroup + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC));
    if (cgroup_procs.get() < 0) return NotStarted("cgroup", errno);
  }
  Pipe report;
  if (!report.Open()) return NotStarted("pipe", errno);

  const ChildPlan plan = {.launch = &launch,
                          .input = input.get(),
                          .output = output_fd,
                          .errors = errors_fd,
                          .cpus = launch.cpu ? &cpus : nullptr,
                          .program = program.c_str(),
                          .argv = argv.data(),
                          .envp = envp.data(),
                          .report = report.write.get(),
                          .parent = ::getpid(),
                          .cgroup_procs = cgroup_procs.get()};
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) StartChild(plan);
  if (child < 0) return NotStarted("fork", errno);
  ::setpgid(child, child);  // also here, so that the group exists before the first kill
  const int slot = live_groups::Add(child);
  report.write.Close();
  output_pipe.write.Close();
  errors_pipe.write.Close();
  input.Close();
  output_file.Close();
  errors_file.Close();

  StartFailure failure{};
  ssize_t got;
  do got = ::read(report.read.get(), &failure, sizeof failure);
  while (got < 0 && errno == EINTR);

  Result result;
  Descriptor ended_signal(PidDescriptor(child));
  if (got == 0 && launch.on_started) launch.on_started(child);
  struct Capture {
    Descriptor* fd;
    std::string* bytes;
  };
  Capture captures[] = {{&output_pipe.read, &result.output}, {&errors_pipe.read, &result.errors}};
  const bool timed = launch.timeout.count() > 0;
  const auto deadline = start + launch.timeout;
  bool ended = false;
  bool killed_at_timeout = false;
  for (;;) {
    const bool capturing = output_pipe.read.get() >= 0 || errors_pipe.read.get() >= 0;
    // Once the time is up and the program has ended, nothing that escaped its group can hold
    // the run by keeping a captured pipe open.
    if (ended && (!capturing || (timed && std::chrono::steady_clock::now() >= deadline))) break;
    int wait_ms = -1;
    if (timed) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        if (!ended && !killed_at_timeout) {
          killed_at_timeout = true;
          if (launch.stop_at_timeout) {
            launch.stop_at_timeout(child);
          } else {
            ::kill(-child, SIGKILL);
          }
        }
        wait_ms = ended ? 0 : 10;
      } else {
        wait_ms = static_cast<int>(left.count());
      }
    }
    if (ended_signal.get() < 0 && !ended) wait_ms = wait_ms < 0 ? 10 : std::min(wait_ms, 10);
    pollfd ready[3];
    nfds_t count = 0;
    for (const Capture& capture : captures) {
      if (capture.fd->get() >= 0) ready[count++] = {capture.fd->get(), POLLIN, 0};
    }
    if (!ended && ended_signal.get() >= 0) ready[count++] = {ended_signal.get(), POLLIN, 0};
    if (::poll(ready, count, wait_ms) < 0 && errno != EINTR) break;
    for (Capture& capture : captures) {
      if (capture.fd->get() < 0) continue;
      pollfd* entry = nullptr;
      for (nfds_t i = 0; i < count; ++i) {
        if (ready[i].fd == capture.fd->get()) entry = &ready[i];
      }
      if (entry == nullptr || entry->revents == 0) continue;
      char chunk[65536];
      ssize_t read = ::read(capture.fd->get(), chunk, sizeof chunk);
      if (read < 0 && errno == EINTR) continue;
      if (read <= 0) {
        capture.fd->Close();
        continue;
      }
      std::size_t room =
          launch.capture_limit - std::min(launch.capture_limit, capture.bytes->size());
      capture.bytes->append(chunk, std::min(room, static_cast<std::size_t>(read)));
    }
    if (!ended && Ended(child)) {
      ended = true;
      if (launch.end_group_with_program) ::kill(-child, SIGKILL);
    }
  }

  live_groups::Remove(slot);
  int status = 0;
  rusage usage = {};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.wall = std::chrono::steady_clock::now() - start;
  result.cpu_microseconds =
      (static_cast<std::int64_t>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 +
      usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  result.peak_rss_kib = usage.ru_maxrss;
  if (got == static_cast<ssize_t>(sizeof failure)) {
    result.end = Result::End::kNotStarted;
    result.start_step = kStepNames[failure.step];
    result.start_error = failure.error;
  } else if (killed_at_timeout) {
    result.end = Result::End::kTimedOut;
    result.signal = SIGKILL;
  } else if (WIFEXITED(status)) {
    result.end = Result::End::kExited;
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.end = Result::End::kSignalled;
    if (result.signal == SIGKILL && StopRequested()) result.end = Result::End::kStopped;
  }
  return result;
}

}  // namespace process
