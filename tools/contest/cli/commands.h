// The tool's whole command table: every subcommand with its operands, options, help text, exit
// codes and entry. `contest --help` and `contest COMMAND --help` print these texts, which are
// also the source of the manual page.
#pragma once

#include "tools/contest/cli/command_line.h"

namespace contest {

const Tool& ContestTool();

}  // namespace contest
