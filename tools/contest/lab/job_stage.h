// The files a spread run sends to a host for one job, laid out in the run's own directory
// (the stage) for parallel to carry: never the jury's expected outputs nor its checkers, only
// what the run reads.
//
//   tasks/N/           once per task: verseny.dat, run.conf when the contest has one, and the
//                      task's test inputs, copied from the contest directory
//   q/JOB-ATTEMPT/     one attempt at one job, which parallel carries to the host whole:
//     contest/         the task's files, as links to those above
//     back/TASK.exe    the program, copied from the working directory; the host leaves the
//                      outputs, the time records and its manifest beside it, and parallel
//                      brings back/ home
#pragma once

#include <optional>
#include <string>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/job_manifest.h"

namespace contest {

struct StagedTask {
  std::string dir;     // the task's files under their own names
  std::string inputs;  // their digest (InputsDigest)
};

// Copies the task's files from `contest_dir` into `dir`, made here. Empty, with `why`, when one
// that is there cannot be copied.
std::optional<StagedTask> StageTask(const std::string& contest_dir, const TaskEntry& task,
                                    const std::string& dir, std::string& why);

// Lays out one attempt in `dir`, made here: the task's files and the program from `work_dir`.
// The program's digest, or empty, with `why`, when it cannot be taken.
std::optional<FileDigest> StageAttempt(const StagedTask& staged, const TaskEntry& task,
                                       const std::string& work_dir, const std::string& dir,
                                       std::string& why);

// The manifest's name in back/, beside the files it lists.
inline constexpr const char* kManifestName = "run.manifest";

}  // namespace contest
