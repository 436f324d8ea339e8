// The limits each task's programs run under, as contest check shows them: the run.conf values
// that hold for the task, or their defaults, one column per limit that run.conf can set.
#pragma once

#include <string>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/run_config.h"

namespace contest {

// A table of a row per task of `contest`, with a heading line; empty when it has no tasks.
std::string LimitsTable(const ContestDescription& contest, const RunConfig& config);

}  // namespace contest
