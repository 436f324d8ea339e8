// The command-line entries of contest build, contest run and contest run-job.
#pragma once

#include "tools/contest/command_line.h"

namespace contest {

Command BuildCommand();
Command RunCommand();
Command RunJobCommand();

}  // namespace contest
