// contest status: where every pair of the working directories and tasks stands, as a build
// tool's dry run says what it would do, and the commands that bring the rest up to date.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace contest {

struct StatusOptions {
  std::string contest_dir;
  std::vector<std::string> work_dirs;
  std::optional<std::string> task;        // this task of verseny.dat only
  std::optional<std::string> output_dir;  // named in the commands it gives
};

// One line per pair on standard output: "WORKDIR TASK: up to date", "... not run", "... not
// graded" or "... out of date: WHY", then the commands that bring the others up to date.
// Writes nothing anywhere. 0 when every pair is up to date, 1 when something is to do, 2 when
// nothing could be looked at.
int RunStatus(const StatusOptions& options);

}  // namespace contest
