// The system calls a contestant's program is refused, compiled into a seccomp filter that
// bubblewrap loads just before it starts the program (its --seccomp descriptor).
//
// Refused with EPERM: new namespaces (unshare, setns, and clone with a namespace flag), mounts
// of any kind, io_uring, the kernel's keyrings, bpf, perf events, ptrace and reading or writing
// another process's memory, and loading kernel modules or kernels. clone3 is refused with
// ENOSYS, since its flags lie in memory a filter cannot read; the C library then falls back
// to clone, whose flags the filter does see. A system call of another architecture's numbering
// (i386 or x32 on x86-64) kills the program: no filter rule would match it.
#pragma once

#include <optional>
#include <string>

namespace contest {

enum class ChildProcesses {
  kAllowed,
  // Threads only: fork, vfork and a clone without CLONE_THREAD fail with EPERM, so that the
  // program's own CPU time is all the CPU time it uses where nothing else counts it.
  kRefused,
};

// The compiled filter, as bubblewrap reads it (a BPF program for this machine's architecture);
// empty after a failure, which `why` names. Compiled once, handed to every run.
std::optional<std::string> CompileSyscallFilter(ChildProcesses children, std::string& why);

}  // namespace contest
