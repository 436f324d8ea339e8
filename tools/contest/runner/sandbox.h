// Running an untrusted program under bubblewrap: an unprivileged user, new PID, network, IPC,
// mount, UTS (and, where the runner is no root, user) namespaces, the system directories
// read-only, and one directory of its own, the box, as the only place it can write. Nothing
// else of the host's files is there: the runner copies in what the program may see.
//
// Limits: CPU time and open files per process, the number of processes of the sandbox's user,
// the size of every file written, the memory of the whole sandbox (a memory cgroup where the
// runner may make one, the address space of each process otherwise) and the wall clock. When
// the program ends, for whatever reason, the sandbox's first process ends and with it every
// process of its PID namespace.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

struct SandboxLimits {
  std::int64_t cpu_seconds = 1;
  std::chrono::milliseconds wall{3000};
  std::uint64_t memory_bytes = 256ull << 20;
  std::uint64_t file_bytes = 64ull << 20;  // the largest file any process may write
  int processes = 32;
  int open_files = 64;
};

struct SandboxRun {
  std::string box;                   // the host directory bound at kBoxPath
  std::vector<std::string> command;  // as seen inside
  std::vector<std::string> environment;
  std::string input_file;         // host path of standard input; empty: /dev/null
  std::string output_file;        // host path of standard output, created; empty: /dev/null
  bool errors_to_output = false;  // standard error with standard output; else /dev/null
  std::optional<int> cpu;         // pinned to this core
  SandboxLimits limits;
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
  std::int64_t cpu_microseconds = 0;  // user + system of every process waited for in there
  bool memory_limit_reached = false;  // known only with a memory cgroup
  std::string failure;                // what failed, when kFailed
};

// One sandbox slot: its own user id (so that the process limit of one run cannot count the
// processes of another, nor another runner's on the same machine) and a directory for its
// boxes. Parallel runs use different slots.
class SandboxSlot {
 public:
  // Under `root`, a directory that the runner made for this run of the tool.
  SandboxSlot(std::string root, int index);
  SandboxSlot(const SandboxSlot&) = delete;
  SandboxSlot& operator=(const SandboxSlot&) = delete;

  // A fresh, empty box that the slot's user owns; empty after a failure (then `why` says it).
  std::string NewBox(std::string& why);
  void RemoveBox(const std::string& box);

  SandboxOutcome Run(const SandboxRun& run);

  // The user the programs run as: a dedicated id when the runner is root, else its own.
  unsigned user() const { return user_; }

 private:
  std::string root_;
  int index_;
  unsigned user_;
  process::Descriptor user_lock_;
  int boxes_ = 0;
};

// Whether bubblewrap can create the namespaces here, and why not.
bool SandboxWorks(std::string& why);

// Where the memory limit is enforced: "cgroup" or "address space".
const char* MemoryLimitKind();

}  // namespace contest
