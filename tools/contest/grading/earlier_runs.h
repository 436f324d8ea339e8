// Telling this run's grade files from an earlier run's. `contest grade` leaves a run manifest
// beside its standings, also when it was interrupted; `contest standings` into the same
// directory believes only the grade files it lists as read. Without a manifest, a grade file
// older than the contest's files (verseny.dat, the jury's files, the installed programs) is
// from before the contest last changed.
#pragma once

#include <string>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/grading/job.h"

namespace contest {

// `results` holds a result per job of the JobGrid of `work_dirs` and the description's tasks.
std::string ManifestOfRun(const ContestDescription& description,
                          const std::vector<std::string>& work_dirs,
                          const std::vector<TaskResult>& results);

// Turns each grade file collected in `results` that is from an earlier run into "not graded:
// grade file from an earlier run: ..." with the reason, reading the manifest in `output_dir`.
void MarkEarlierRuns(const ContestDescription& description,
                     const std::vector<std::string>& work_dirs, const std::string& output_dir,
                     std::vector<TaskResult>& results);

}  // namespace contest
