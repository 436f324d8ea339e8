/*
 * Loads the compiled filter into a forked child, makes one attempt there and compares the errno
 * that comes back as the child's exit code. Each attempt needs a child of its own because a
 * seccomp filter cannot be taken off a process again, and the test process has to stay unfiltered.
 * One test goes through refused and allowed calls with children allowed, the other checks that
 * refusing children leaves threads working.
 */
#include "tools/contest/runner/syscall_filter.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <thread>

namespace contest {
namespace {

// Runs `attempt` in a child under the filter; the child's exit code is the errno the attempt
// met (0: it succeeded).
int ErrnoUnderFilter(ChildProcesses children, const std::function<int()>& attempt) {
  std::string why;
  std::optional<std::string> program = CompileSyscallFilter(children, why);
  EXPECT_TRUE(program) << why;
  // No errno is negative, so -1 matches no expected value.
  if (!program) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // The length counts instructions, not bytes: a program of 800 bytes has 100 instructions of 8
    // bytes.
    sock_fprog filter{static_cast<unsigned short>(program->size() / sizeof(sock_filter)),
                      reinterpret_cast<sock_filter*>(program->data())};
    // Without no_new_privs the kernel lets only a privileged process load a filter. Exit code 250
    // marks a failed setup and lies above the errno values of Linux. _exit leaves without running
    // the exit handlers and stream flushes copied from the test process.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
      ::_exit(250);
    }
    ::_exit(attempt());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal gives a number no exit code can reach: SIGSYS, 31 on x86-64,
  // becomes 1031.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Takes the result of a call just made, as errno means something only right after a failure.
int ErrnoOf(long result) {
  return result < 0 ? errno : 0;
}

TEST(SyscallFilter, RefusesTheKernelSurfaceAndAllowsTheRest) {
  struct Case {
    const char* what;
    std::function<int()> attempt;
    int expected;
  };
  // The filter answers before the kernel looks at the arguments, so null pointers and zeros will
  // do for the refused calls. getpid and fork show that the rest still works.
  const Case cases[] = {
      {"unshare", [] { return ErrnoOf(::unshare(CLONE_NEWUSER)); }, EPERM},
      {"mount", [] { return ErrnoOf(::syscall(SYS_mount, "none", "/", "tmpfs", 0, nullptr)); },
       EPERM},
      {"io_uring_setup", [] { return ErrnoOf(::syscall(SYS_io_uring_setup, 1, nullptr)); }, EPERM},
      {"keyctl", [] { return ErrnoOf(::syscall(SYS_keyctl, 0, 0, 0, 0, 0)); }, EPERM},
      {"bpf", [] { return ErrnoOf(::syscall(SYS_bpf, 0, nullptr, 0)); }, EPERM},
      {"perf_event_open",
       [] { return ErrnoOf(::syscall(SYS_perf_event_open, nullptr, 0, -1, -1, 0)); }, EPERM},
      {"ptrace", [] { return ErrnoOf(::syscall(SYS_ptrace, 0, 0, 0, 0)); }, EPERM},
      {"init_module", [] { return ErrnoOf(::syscall(SYS_init_module, nullptr, 0, "")); }, EPERM},
      {"clone3", [] { return ErrnoOf(::syscall(SYS_clone3, nullptr, 0)); }, ENOSYS},
      {"clone with a new network",
       [] { return ErrnoOf(::syscall(SYS_clone, CLONE_NEWNET | SIGCHLD, 0, 0, 0, 0)); }, EPERM},
      {"getpid", [] { return ErrnoOf(::getpid()); }, 0},
      {"fork",
       [] {
         // The inner child leaves at once, so only the process that called fork reports a result.
         const pid_t pid = ::fork();
         if (pid == 0) ::_exit(0);
         return pid < 0 ? errno : 0;
       },
       0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrnoUnderFilter(ChildProcesses::kAllowed, c.attempt), c.expected) << c.what;
  }
}

TEST(SyscallFilter, WithoutChildProcessesThreadsStillRun) {
  EXPECT_EQ(ErrnoUnderFilter(ChildProcesses::kRefused,
                             [] {
                               const pid_t pid = ::fork();
                               if (pid == 0) ::_exit(0);
                               return pid < 0 ? errno : 0;
                             }),
            EPERM);
  EXPECT_EQ(ErrnoUnderFilter(ChildProcesses::kRefused,
                             [] {
                               // Written by the thread and read after join, so 0 means that the
                               // thread was both created and run.
                               bool ran = false;
                               std::thread([&] { ran = true; }).join();
                               return ran ? 0 : 1;
                             }),
            0);
}

}  // namespace
}  // namespace contest
