// A started program as this process holds it: its process id, which is also its process
// group's, and its place in the table that StopAllProcesses kills, until it is reaped.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

namespace process {

// What the kernel gives back at the reaping.
struct Reaped {
  int status = 0;
  rusage usage = {};
};

class Child {
 public:
  // `pid` has made its own group already; the group enters StopAllProcesses's table here.
  explicit Child(pid_t pid) noexcept;
  Child(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child& operator=(Child&&) = delete;
  // A child left unreaped (the run was left by an exception) has its group killed and is
  // reaped here, so that nothing it started outlives the run.
  ~Child();

  pid_t pid() const { return pid_; }
  void KillGroup() const noexcept;
  // Leaves the table first: once the leader is reaped its id may be a stranger's.
  Reaped Reap() noexcept;

 private:
  pid_t pid_;
  int slot_;
};

}  // namespace process
