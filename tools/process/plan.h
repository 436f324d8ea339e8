// The first phase of a run: everything the child needs, made in this process before the child
// exists, so that the child only hands it to the kernel.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/process/descriptor.h"
#include "tools/process/process.h"

namespace process {

// The step of starting a program that failed, and its errno.
struct StartError {
  const char* step;
  int error;
};

// Where one of the program's standard output files goes, as this process holds it.
struct Stream {
  Pipe pipe;        // kCapture: the program writes one end, supervision reads the other
  Descriptor file;  // kFile and kNull
};

// Not copied nor moved: the argument and environment arrays point into the strings beside them.
struct Plan {
  Plan() = default;
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;

  // After the child has started: this process's copies of the descriptors that the child has
  // taken are closed, so that a captured pipe ends when the program's side of it is closed.
  void CloseChildEnds();

  const Launch* launch = nullptr;
  // The files that exec tries in turn: the program's own, or its name in each directory of
  // PATH when it is looked up there.
  std::vector<std::string> executables;
  std::vector<char*> executable_paths;  // ends with a null pointer
  std::vector<std::string> arguments;
  std::vector<char*> argv;  // ends with a null pointer, as exec wants it
  std::vector<std::string> environment;
  std::vector<char*> envp;  // ends with a null pointer
  std::optional<cpu_set_t> cpus;
  Descriptor input;  // not open: the program reads this process's standard input
  Stream output;
  Stream errors;
  // The cgroups' cgroup.procs files, open for writing, and their numbers for the child.
  std::vector<Descriptor> cgroup_procs;
  std::vector<int> cgroup_fds;
  // The descriptors that become the program's standard output and errors; -1: this process's.
  int output_fd = -1;
  int errors_fd = -1;
  pid_t parent = 0;
};

// Fills `plan` for `launch`; the step that failed, when a file cannot be opened.
std::optional<StartError> MakePlan(const Launch& launch, Plan& plan);

}  // namespace process
