// The sandbox slots of one run of the tool: at most one per core, each pinned to a core of its
// own that no other runner on the machine uses meanwhile, handed to the jobs that run at the
// same time.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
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
    ~Lease() { pool_.Release(index_); }

    SandboxSlot& slot() const { return *pool_.slots_[index_]; }
    int cpu() const { return pool_.cpus_[index_]; }

   private:
    friend class SandboxPool;
    Lease(SandboxPool& pool, int index) : pool_(pool), index_(index) {}

    SandboxPool& pool_;
    int index_;
  };
  // Waits for a free slot.
  Lease Acquire();

 private:
  void LockCores(int wanted);
  void Release(int index);

  std::string root_;
  std::string failure_;
  std::vector<process::Descriptor> core_locks_;
  std::vector<std::unique_ptr<SandboxSlot>> slots_;
  std::vector<int> cpus_;
  std::vector<int> free_;
  std::mutex mutex_;
  std::condition_variable freed_;
};

}  // namespace contest
