/*
 * Enters a program's process group in the kill table at construction and gives it up in Reap,
 * after which pid_ is -1 and the destructor does nothing.
 */
#include "tools/process/child.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "tools/process/live_groups.h"

namespace process {

Child::Child(pid_t pid) noexcept : pid_(pid), slot_(live_groups::Add(pid)) {}

Child::Child(Child&& other) noexcept : pid_(other.pid_), slot_(other.slot_) {
  other.pid_ = -1;
  other.slot_ = -1;
}

Child::~Child() {
  if (pid_ < 0) return;
  // Killed first, or the wait in Reap could last as long as the program runs.
  KillGroup();
  Reap();
}

void Child::KillGroup() const noexcept {
  ::kill(-pid_, SIGKILL);
}

Reaped Child::Reap() noexcept {
  live_groups::Remove(slot_);
  Reaped reaped;
  while (::wait4(pid_, &reaped.status, 0, &reaped.usage) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  slot_ = -1;
  return reaped;
}

}  // namespace process
