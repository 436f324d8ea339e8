// Which file names in a working directory contest build takes for sources, and why one that
// looks like a source is not built: a suffix in capitals or of another spelling (BOXES.CPP,
// BOXES.cc), or, where the contest's tasks are known, a task's name in other letters
// (boxes.cpp for BOXES), which would make a program the runner never starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/run_config.h"

namespace contest {

struct SourceName {
  std::string task;      // the name without its suffix: the program is TASK.exe
  std::string language;  // the suffix, a language of the compile map
};

struct NameVerdict {
  std::optional<SourceName> source;  // a source to build
  // Else, for a name that looks like a source: why it is not built, and the name to give it.
  std::string not_built;
  std::string rename;
};

// `tasks` are the contest's, or none where the build does not know the contest.
NameVerdict JudgeSourceName(std::string_view name, const RunConfig& config,
                            const std::vector<TaskEntry>& tasks);

}  // namespace contest
