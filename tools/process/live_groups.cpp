#include "tools/process/live_groups.h"

#include <signal.h>

#include <atomic>

#include "tools/process/process.h"

namespace process {

namespace {

// Far more than the cores of any machine the tool runs one program per core on.
constexpr int kSlots = 1024;

std::atomic<pid_t> groups[kSlots];
std::atomic<bool> stop_requested{false};

static_assert(std::atomic<pid_t>::is_always_lock_free, "used from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "used from a signal handler");

}  // namespace

// Add publishes the group and then reads the flag; StopAllProcesses sets the flag and then
// reads the table (both sequentially consistent): so a group added while a stop is under way
// is either seen by the stop or sees it, and is killed either way.
int live_groups::Add(pid_t group) noexcept {
  int slot = -1;
  for (int i = 0; i < kSlots && slot < 0; ++i) {
    pid_t empty = 0;
    if (groups[i].compare_exchange_strong(empty, group)) slot = i;
  }
  if (stop_requested.load()) ::kill(-group, SIGKILL);
  return slot;
}

void live_groups::Remove(int slot) noexcept {
  if (slot >= 0) groups[slot].store(0);
}

void StopAllProcesses() noexcept {
  stop_requested.store(true);
  for (std::atomic<pid_t>& group : groups) {
    pid_t id = group.load();
    if (id > 0) ::kill(-id, SIGKILL);
  }
}

bool StopRequested() noexcept {
  return stop_requested.load();
}

}  // namespace process
