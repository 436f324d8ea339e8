// The code that runs in the child between its start and its exec. The child shares this
// process's memory and runs while the other threads go on, on a stack of its own: it reads
// only what ChildStart holds, calls only async-signal-safe system call wrappers, allocates
// nothing, takes no lock and writes to this process's memory only into `failure` (and errno,
// the one of the thread that waits for it).
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <cstddef>

#include "tools/process/plan.h"
#include "tools/process/process.h"

namespace process {

// Plain values and pointers into the plan and the launch, which outlive the child's start.
struct ChildStart {
  const int* cgroup_procs;  // each cgroup's procs file
  std::size_t cgroup_count;
  const cpu_set_t* cpus;  // nullptr: not pinned
  int input;              // the standard files to be; -1: this process's
  int output;
  int errors;
  const int* inherited;  // descriptors that stay open across exec
  std::size_t inherited_count;
  const char* work_dir;  // nullptr: this process's
  const Limit* limits;
  std::size_t limit_count;
  bool change_user;
  uid_t user;
  bool new_session_keyring;
  bool die_with_parent;
  pid_t parent;
  char* const* executables;  // tried in turn; ends with a null pointer
  char* const* argv;
  char* const* envp;
  // The step that failed and its errno, written by the child just before it exits; the step
  // stays null when the exec succeeds.
  StartError failure;
};

// The child's whole life before exec, as clone wants it: `start` is a ChildStart. Exits with
// 127 when a step fails, or when die_with_parent is asked and the parent has died already.
[[noreturn]] int StartChild(void* start);

}  // namespace process
