// Running an untrusted program under bubblewrap: an unprivileged user, new PID, network, IPC,
// mount, UTS (and, where the runner is no root, user) namespaces, the system directories
// read-only, and one directory of its own, the box, as the only place it can write. Nothing
// else of the host's files is there: the runner copies in what the program may see, and binds
// the program itself read-only.
//
// Limits: CPU time and open files per process, the number of processes of the sandbox's user,
// the size of every file written, the memory of the whole sandbox (a memory cgroup where the
// runner may make one, the address space of each process otherwise) and the wall clock, as
// the rows of run_limits.h say. When the program ends, for whatever reason, the sandbox's first
// process ends and with it every process of its PID namespace.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/runner/box_group.h"
#include "tools/contest/runner/run_limits.h"
#include "tools/contest/runner/syscall_filter.h"
#include "tools/process/descriptor.h"

namespace contest {

// The directory a program sees as its own, its current directory.
inline constexpr const char* kBoxPath = "/box";

// A program larger than this is no contestant's: it is neither kept from a build nor run.
inline constexpr std::uint64_t kProgramCapMiB = 512;
inline constexpr std::uint64_t kProgramCap = kProgramCapMiB << 20;

// What a program in a box starts with: the system's tools, the box as its home and for
// temporary files, and the C locale.
std::vector<std::string> BoxEnvironment();

struct SandboxRun {
  std::string box;                   // the host directory bound at kBoxPath
  std::vector<std::string> command;  // as seen inside
  // The host path of a file bound read-only at the command's first word: the program, which
  // is then no file of the box.
  std::string program;
  std::vector<std::string> environment;
  std::string input_file;         // host path of standard input; empty: /dev/null
  std::string output_file;        // host path of standard output, created; empty: /dev/null
  bool errors_to_output = false;  // standard error with standard output; else /dev/null
  std::optional<int> cpu;         // pinned to this core
  ChildProcesses children = ChildProcesses::kAllowed;
  SandboxLimits limits;  // every one of them set
  // The host path of the program's output, when it has one: the run is stopped once the file
  // reaches the output limit, where the program's writes fail and it could only spin on.
  std::string watched_output;
};

struct SandboxOutcome {
  enum class End {
    kExited,
    kSignalled,
    kWallClock,  // killed at the wall-clock limit
    kFailed,     // the sandbox could not be set up or run: the runner's fault
  };
  End end = End::kFailed;
  int exit_code = 0;
  int signal = 0;
  std::int64_t cpu_microseconds = 0;   // user + system of every process waited for in there
  std::int64_t wall_microseconds = 0;  // from the sandbox's start to its end, set-up included
  std::int64_t peak_memory_kib = 0;    // the whole box at its peak (its control group), else the
                                       // largest resident set of a process in there
  bool memory_limit_reached = false;   // known only with a memory cgroup
  std::string failure;                 // what failed, when kFailed
};

// One sandbox slot: its own user id (so that the process limit of one run cannot count the
// processes of another, nor another runner's on the same machine) and a directory for its
// boxes. Parallel runs use different slots.
class SandboxSlot {
 public:
  // Under `root`, a directory that the runner made for this run of the tool, with the boxes'
  // /etc in it (MakeBoxEtc).
  SandboxSlot(std::string root, int index);
  SandboxSlot(const SandboxSlot&) = delete;
  SandboxSlot& operator=(const SandboxSlot&) = delete;

  // A fresh, empty box that the slot's user owns, a file system of `disk_bytes` of its own
  // where the runner is root; empty after a failure (then `why` says it).
  std::string NewBox(std::uint64_t disk_bytes, std::string& why);
  // Removes the box at any depth; false, with what is left in `why`, when it cannot.
  bool RemoveBox(const std::string& box, std::string& why);

  SandboxOutcome Run(const SandboxRun& run);

  // Where the slot keeps the program of the task it runs (BoxProgram): beside its boxes, out
  // of their sight.
  std::string ProgramPath() const;

  // The user the programs run as: a dedicated id when the runner is root, else its own.
  unsigned user() const { return user_; }

  // Whether the slot's box is counted as one unit (a control group of its own). Without one
  // each process is counted alone, so programs get threads but no child processes.
  bool CountsBoxAsOne() const { return group_ != nullptr; }

 private:
  std::string root_;
  int index_;
  unsigned user_;
  process::Descriptor user_lock_;
  int boxes_ = 0;
  std::unique_ptr<BoxGroup> group_;  // where the machine lets the runner make one
};

// Makes ROOT/etc, the /etc of every box: copies of the few files of /etc that compilers and
// programs read. False, saying why, when they cannot be copied.
bool MakeBoxEtc(const std::string& root, std::string& why);

// Whether bubblewrap can create the namespaces here, and why not.
bool SandboxWorks(std::string& why);

// Where the memory limit is enforced: "cgroup" or "address space".
const char* MemoryLimitKind();

// What the sandbox guarantees on this machine and by which mechanism, in one line for the
// jury: whether a box is counted as one unit, the filter, the keyring, the users.
std::string SandboxGuarantees();

}  // namespace contest
