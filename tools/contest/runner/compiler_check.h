// Before contest build compiles anything: every program its compile commands start is looked
// for in the box, once, so that a compiler that is not installed stops the build as the
// runner's fault instead of failing every contestant's source as a compile error.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/contest/runner/run_config.h"
#include "tools/contest/runner/sandbox.h"

namespace contest {

// The programs a compile command starts: the first word of each of its simple commands (those
// joined by &&, ||, ; and |), each once, in order. A word that only the shell can make out (with
// a quote or a $) or that sets a variable is not one.
std::vector<std::string> CommandPrograms(std::string_view command);

// Whether every program of the commands of `languages` is found in a box of `slot` by the
// sandbox's PATH; false, after saying on standard error which is not installed, or why the
// box could not look.
bool CompilersInstalled(const std::set<std::string>& languages, const RunConfig& config,
                        SandboxSlot& slot, std::optional<int> cpu);

}  // namespace contest
