// The control groups of one sandbox slot, so that a box is counted as one unit: the CPU time of
// every process in it, whoever started it and whether or not anyone waits for it; its memory,
// tmpfs pages included; its number of processes; and the one core it may run on. The groups
// are made once per slot and emptied and re-armed before each test.
//
// Version 1 (a hierarchy per controller) and version 2 (the unified hierarchy, where the
// controllers must be enabled in the parent's cgroup.subtree_control) are both used; root may
// make groups in either, another user only where a group was delegated to it.
//
// Invariants: a group directory is named contest-box-RUNNER-SLOT (RunnerName), unique on the
// machine whatever pid namespace its runner is in, and the runner holds a lock (flock) on each
// of its directories for as long as it lives. A group whose lock can be taken belongs to no
// live runner, in whatever pid or mount namespace it ran: the next start removes it
// (RemoveStaleBoxGroups). A process is signalled only through a pidfd opened while it was
// listed in the group and checked to be still there, so a recycled process id never reaches
// a stranger.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/process/descriptor.h"

namespace contest {

struct BoxGroupLimits {
  std::uint64_t memory_bytes = 0;
  int processes = 0;
  std::optional<int> cpu;  // the core the box runs on; absent: any
};

class BoxGroup {
 public:
  // The slot's groups; nullptr when they cannot be made here, with the reason in `why`.
  static std::unique_ptr<BoxGroup> Make(int slot, std::string& why);
  // The slot's group of cgroup v2 directly under `parent`, whose controllers are as they are:
  // without them the group still counts CPU time (cpu.stat), is killed whole (cgroup.kill)
  // and is removed, but Arm cannot set its limits.
  static std::unique_ptr<BoxGroup> MakeV2In(const std::string& parent, int slot, std::string& why);
  BoxGroup(const BoxGroup&) = delete;
  BoxGroup& operator=(const BoxGroup&) = delete;
  // Kills whatever is left and removes the groups.
  ~BoxGroup();

  // Before a test: the group is empty, its limits are set and its counters start from zero.
  bool Arm(const BoxGroupLimits& limits, std::string& why);

  // The directories whose cgroup.procs a process of the box joins, before it starts.
  const std::vector<std::string>& directories() const { return joined_; }

  // Since Arm: the CPU time of every process that was in the box, and its peak memory.
  std::int64_t CpuMicroseconds() const;
  std::int64_t PeakMemoryBytes() const;
  bool MemoryLimitReached() const;

  // Kills every process in the box and waits until none is left, at most `patience`; false
  // when some are still there.
  bool KillAll(std::chrono::milliseconds patience = std::chrono::seconds(5));

  // "cgroup v1" or "cgroup v2".
  const char* mechanism() const { return version_ == 1 ? "cgroup v1" : "cgroup v2"; }

 private:
  BoxGroup(int version, std::string name);

  // A new group of `version` made by `make`, made again should another runner remove it
  // meanwhile.
  static std::unique_ptr<BoxGroup> Retried(
      int version, int slot, std::string& why,
      const std::function<bool(BoxGroup&, std::string&)>& make);
  bool MakeV1(std::string& why);
  bool MakeV2(const std::string& parent, std::string& why);
  // Makes the directory `dir` and takes its lock; false, saying why, when it cannot.
  bool MakeDirectory(const std::string& dir, std::string& why);
  // The directory of a controller's group (v1), or the one group (v2).
  std::string Of(const char* controller) const;

  int version_;
  std::string name_;
  std::vector<std::string> made_;                       // every directory made, removed at the end
  std::vector<process::Descriptor> locks_;              // one per directory made: this runner's
  std::vector<std::string> joined_;                     // one per hierarchy
  std::map<std::string, std::string, std::less<>> of_;  // v1: each controller's directory
  std::int64_t cpu_base_ = 0;                           // v2: usage_usec at Arm
  long oom_base_ = 0;                                   // oom kills before Arm
};

// Removes the box groups that no live runner holds, killing what is left in them, and the
// memory groups an earlier version of the runner left ("contest-run-PID-N"). Returns how many
// were removed.
int RemoveStaleBoxGroups();
// The same directly under `parent`, one hierarchy's directory of box groups.
int RemoveStaleBoxGroupsIn(const std::string& parent);

// This runner's name, "PID-START-NS": its process id, its start time and its pid namespace,
// which name one runner on the machine for as long as the machine runs.
std::string RunnerName();
// Whether the runner of a name that begins with "PID-START-NS" (or "PID-START", of this pid
// namespace) may still run: true for a runner of a pid namespace other than the one this
// process's /proc shows, which cannot be looked up.
bool RunnerAlive(const std::string& runner);

}  // namespace contest
