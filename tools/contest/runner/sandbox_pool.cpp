#include "tools/contest/runner/sandbox_pool.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/lock_file.h"
#include "tools/contest/files/tree_removal.h"
#include "tools/contest/runner/box_disk.h"
#include "tools/contest/runner/box_group.h"

namespace contest {

namespace {

// How often a runner that waits for a core looks whether another runner gave one back.
constexpr std::chrono::milliseconds kCorePoll{20};

// Other runners on this machine (several run-jobs from GNU parallel, say) pin their programs
// too: a core is taken by locking its file here, so that no two runners use one core at once.
std::string CoreLockDirectory() {
  const std::string dir = ::geteuid() == 0
                              ? std::string("/run/contest-sandbox-cores")
                              : "/tmp/contest-sandbox-cores-" + std::to_string(::geteuid());
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

}  // namespace

SandboxPool::SandboxPool(int workers) : core_locks_(CoreLockDirectory()) {
  // What a runner that was killed left behind goes first: it would hold memory and names.
  RemoveStaleBoxGroups();
  RemoveStaleBoxDisks();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) cpus_.push_back(cpu);
    }
  }
  if (cpus_.empty()) cpus_.push_back(0);
  const int count = std::clamp(workers, 1, static_cast<int>(cpus_.size()));
  std::string pattern = (std::filesystem::temp_directory_path() / "contest-run-XXXXXX").string();
  // Traversable, not listable: each slot's user reaches its own box by its name only.
  if (::mkdtemp(pattern.data()) == nullptr || ::chmod(pattern.c_str(), 0711) != 0) {
    failure_ = "cannot make a directory for the sandboxes: " + std::string(std::strerror(errno));
    return;
  }
  if (!MakeBoxEtc(pattern, failure_)) {
    std::string ignored;
    RemoveTree(pattern, ignored);
    return;
  }
  root_ = pattern;
  for (int i = 0; i < count; ++i) {
    slots_.push_back(std::make_unique<SandboxSlot>(root_, i));
    free_.push_back(count - 1 - i);
  }
}

SandboxPool::~SandboxPool() {
  locked_.clear();  // the cores are other runners' again while the boxes go
  if (root_.empty()) return;
  // After an interrupt the last sandboxes' processes may still be dying, and writing, for a
  // moment after their supervisor was killed: what they add then is removed on a retry.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::string why;
    if (RemoveTree(root_, why)) return;
    ::usleep(20000);
  }
}

std::optional<int> SandboxPool::TakeCore() {
  if (!idle_.empty()) {
    const int cpu = idle_.back();
    idle_.pop_back();
    return cpu;
  }
  for (int cpu : cpus_) {
    if (locked_.count(cpu) != 0) continue;
    process::Descriptor lock = TryLock(InDirectory(core_locks_, std::to_string(cpu)));
    if (!lock.is_open()) continue;
    locked_.emplace(cpu, std::move(lock));
    return cpu;
  }
  return std::nullopt;
}

SandboxPool::Lease SandboxPool::Acquire() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  for (;;) {
    if (free_.empty()) {
      freed_.wait(lock);
      continue;
    }
    if (const std::optional<int> cpu = TakeCore()) {
      --waiting_;
      const int slot = free_.back();
      free_.pop_back();
      return Lease(*this, slot, *cpu);
    }
    // Every core is another runner's: one of them may give one back at any moment.
    freed_.wait_for(lock, kCorePoll);
  }
}

void SandboxPool::Release(int slot, int cpu) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(slot);
    // Kept for a job that waits here; else free for any runner.
    if (waiting_ > 0) {
      idle_.push_back(cpu);
    } else {
      locked_.erase(cpu);
    }
  }
  freed_.notify_one();
}

}  // namespace contest
