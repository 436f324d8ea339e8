// The process groups of the programs being supervised now, for StopAllProcesses. A slot holds
// a group from just after its leader starts until just before the leader is reaped: while the
// leader is unreaped its group id cannot be reused, so a kill through the table never reaches
// a stranger.
#pragma once

#include <sys/types.h>

namespace process::live_groups {

// Returns the slot to pass to Remove, or -1 when the table is full (the group is then killed
// only by its own supervisor).
int Add(pid_t group) noexcept;
void Remove(int slot) noexcept;

}  // namespace process::live_groups
