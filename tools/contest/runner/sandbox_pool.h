// The sandbox slots of one run of the tool, at most one per core, handed to the jobs that run
// at the same time. Each lease runs on a core of its own that no other runner on the machine
// uses meanwhile: a core is taken when a job starts, from those that are free at that moment,
// and given back when no job of this runner waits for it, so that runners side by side share
// the machine's cores as they become free.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/runner/sandbox.h"
#include "tools/process/descriptor.h"

namespace contest {

class SandboxPool {
 public:
  // Makes the slots' directory under the temporary directory; `workers` is cut to the cores.
  explicit SandboxPool(int workers);
  SandboxPool(const SandboxPool&) = delete;
  SandboxPool& operator=(const SandboxPool&) = delete;
  ~SandboxPool();

  bool ok() const { return !root_.empty(); }
  const std::string& failure() const { return failure_; }
  int size() const { return static_cast<int>(slots_.size()); }

  // A slot and its core, given back to the pool when the lease ends, however it ends.
  class Lease {
   public:
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { pool_.Release(slot_, cpu_); }

    SandboxSlot& slot() const { return *pool_.slots_[slot_]; }
    int cpu() const { return cpu_; }

   private:
    friend class SandboxPool;
    Lease(SandboxPool& pool, int slot, int cpu) : pool_(pool), slot_(slot), cpu_(cpu) {}

    SandboxPool& pool_;
    int slot_;
    int cpu_;
  };
  // Waits for a free slot and a core.
  Lease Acquire();

 private:
  // A core of this runner's that it held idle, or one that no runner holds, locked now; none
  // when every core is busy. With mutex_ held.
  std::optional<int> TakeCore();
  void Release(int slot, int cpu);

  std::string root_;
  std::string failure_;
  std::string core_locks_;                     // the directory of the cores' lock files
  std::vector<int> cpus_;                      // the cores this runner may run on
  std::map<int, process::Descriptor> locked_;  // the cores this runner holds, by number
  std::vector<int> idle_;                      // held cores that no lease runs on
  std::vector<std::unique_ptr<SandboxSlot>> slots_;
  std::vector<int> free_;
  int waiting_ = 0;  // threads in Acquire
  std::mutex mutex_;
  std::condition_variable freed_;
};

}  // namespace contest
