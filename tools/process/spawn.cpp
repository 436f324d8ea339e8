#include "tools/process/spawn.h"

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "tools/process/child_start.h"

namespace process {

namespace {

// Ample for the child's steps and the C library beneath them; a guard page lies below it.
constexpr std::size_t kStackBytes = 64 * 1024;

// The child's own stack, mapped for one start: the child runs on it until its exec or its
// exit, and this thread waits for either before it goes on.
class ChildStack {
 public:
  ChildStack()
      : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))),
        base_(::mmap(nullptr, page_ + kStackBytes, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)) {
    if (base_ != MAP_FAILED && ::mprotect(Bottom(), kStackBytes, PROT_READ | PROT_WRITE) != 0) {
      Unmap();
    }
  }
  ChildStack(const ChildStack&) = delete;
  ChildStack& operator=(const ChildStack&) = delete;
  ~ChildStack() { Unmap(); }

  bool mapped() const { return base_ != MAP_FAILED; }
  void* top() const { return Bottom() + kStackBytes; }  // the stack grows down

 private:
  char* Bottom() const { return static_cast<char*>(base_) + page_; }
  void Unmap() {
    if (base_ != MAP_FAILED) ::munmap(base_, page_ + kStackBytes);
    base_ = MAP_FAILED;
  }

  std::size_t page_;
  void* base_;
};

// No handler of this process may run in the child, which shares its memory: this thread blocks
// every signal from before the child exists until the child has execed, and the child sets
// every disposition to the default before it unblocks them.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved_);
  }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

ChildStart StartOf(const Plan& plan) {
  const Launch& launch = *plan.launch;
  return {
      .cgroup_procs = plan.cgroup_fds.data(),
      .cgroup_count = plan.cgroup_fds.size(),
      .cpus = plan.cpus ? &*plan.cpus : nullptr,
      .input = plan.input.get(),
      .output = plan.output_fd,
      .errors = plan.errors_fd,
      .inherited = launch.inherited_descriptors.data(),
      .inherited_count = launch.inherited_descriptors.size(),
      .work_dir = launch.work_dir.empty() ? nullptr : launch.work_dir.c_str(),
      .limits = launch.limits.data(),
      .limit_count = launch.limits.size(),
      .change_user = launch.user.has_value(),
      .user = launch.user.value_or(0),
      .new_session_keyring = launch.new_session_keyring,
      .die_with_parent = launch.die_with_parent,
      .parent = plan.parent,
      .executables = plan.executable_paths.data(),
      .argv = plan.argv.data(),
      .envp = plan.envp.data(),
      .failure = {nullptr, 0},
  };
}

struct Cloned {
  pid_t pid;
  int error;  // when pid is -1
};

// The child shares this process's memory, so nothing of it is copied; this thread sleeps until
// the child has execed or exited (CLONE_VFORK), and only then reads the failure.
Cloned Clone(ChildStart& start, const ChildStack& stack) {
  SignalsBlocked blocked;
  const pid_t pid = ::clone(StartChild, stack.top(), CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  return {pid, errno};
}

}  // namespace

std::variant<Child, StartError> Spawn(Plan& plan) {
  ChildStack stack;
  if (!stack.mapped()) return StartError{"mmap", errno};
  ChildStart start = StartOf(plan);
  const Cloned cloned = Clone(start, stack);
  if (cloned.pid < 0) return StartError{"clone", cloned.error};
  Child child(cloned.pid);
  plan.CloseChildEnds();
  if (start.failure.step == nullptr) return child;
  child.Reap();
  return start.failure;
}

}  // namespace process
