// Each command's entry: its invocation turned into the options of the room that does the work,
// and that room's exit code.
#pragma once

#include "tools/contest/cli/command_line.h"

namespace contest::entries {

int Check(const Invocation& invocation);
int Grade(const Invocation& invocation);
int Job(const Invocation& invocation);
int Standings(const Invocation& invocation);
int Status(const Invocation& invocation);
int Build(const Invocation& invocation);
int Run(const Invocation& invocation);
int RunJob(const Invocation& invocation);
int HostCheck(const Invocation& invocation);

}  // namespace contest::entries
