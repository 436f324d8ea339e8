/*
 * Hands out sandbox slots, each paired with a processor of its own, to threads that block until
 * one is free. The free list is guarded by the mutex, and each Acquire needs a matching Release.
 */
#include "tools/contest/sandbox_pool.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace contest {

SandboxPool::SandboxPool(int workers) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) cpus_.push_back(cpu);
    }
  }
  if (cpus_.empty()) cpus_.push_back(0);
  // Never more slots than allowed processors, so no two leases share one: 9 workers on 4
  // processors make 4 slots, and 0 workers make 1.
  const int count = std::clamp(workers, 1, static_cast<int>(cpus_.size()));
  std::string pattern = (std::filesystem::temp_directory_path() / "contest-run-XXXXXX").string();
  // Traversable, not listable: each slot's user reaches its own box by its name only.
  if (::mkdtemp(pattern.data()) == nullptr || ::chmod(pattern.c_str(), 0711) != 0) {
    failure_ = "cannot make a directory for the sandboxes: " + std::string(std::strerror(errno));
    return;
  }
  root_ = pattern;
  for (int i = 0; i < count; ++i) {
    slots_.push_back(std::make_unique<SandboxSlot>(root_, i));
    // Pushed in reverse, because Acquire takes from the back: slot 0 goes out first.
    free_.push_back(count - 1 - i);
  }
}

SandboxPool::~SandboxPool() {
  if (root_.empty()) return;
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ignored);
}

SandboxPool::Lease SandboxPool::Acquire() {
  std::unique_lock<std::mutex> lock(mutex_);
  freed_.wait(lock, [this] { return !free_.empty(); });
  const int index = free_.back();
  free_.pop_back();
  return {*slots_[index], cpus_[index]};
}

void SandboxPool::Release(const Lease& lease) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].get() == &lease.slot) free_.push_back(static_cast<int>(i));
    }
  }
  freed_.notify_one();
}

}  // namespace contest
