// Which files of a working directory contest build takes for sources, and why one that looks
// like a source is not built: a suffix in capitals or of another spelling (BOXES.CPP,
// BOXES.cc), a place in a sub-folder, or, where the contest's tasks are known, a task's name in
// other letters (boxes.cpp for BOXES), each of which would make no program the runner starts.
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

struct Source {
  std::string work_dir;
  std::string task;      // the file name without its extension
  std::string language;  // the extension
};

// A source or more that the build does not try, and why, for standard output.
struct Skipped {
  std::string line;
  int sources = 1;
};

// The sources in `work_dir`, by task; `skipped` gets what looks like a source and is not
// built: a task with two of them, a name that cannot be shown on a line, a name to spell
// otherwise, a source one folder down.
std::vector<Source> FindSources(const std::string& work_dir, const RunConfig& config,
                                const std::vector<TaskEntry>& tasks, std::vector<Skipped>& skipped);

}  // namespace contest
