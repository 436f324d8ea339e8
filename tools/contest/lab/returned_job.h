// What a host sent back for one attempt at one job, taken only when it is exactly what the
// host's manifest says it wrote, from the program and inputs the jury sent; and its files put
// into the working directory so that no half of it is ever there under a name the checkers
// read.
#pragma once

#include <optional>
#include <string>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/job_manifest.h"

namespace contest {

struct SentJob {
  const TaskEntry* task = nullptr;
  std::string work_dir;
  FileDigest program;
  std::string inputs;
  IoMode io = IoMode::kStandard;
  std::string contest_dir;  // whose record store keeps the record of the pair's run
  RunLimits limits;         // the task's, from run.conf
};

// The manifest in `back_dir`, when it is whole, is about the job that was sent, and every
// file it lists is there as it says; otherwise empty, with `why`.
std::optional<JobManifest> CheckReturned(const SentJob& job, const std::string& back_dir,
                                         std::string& why);

// Moves what `manifest` lists from `back_dir` into the job's working directory: the record of a
// run made on this machine (run_made.h), which vouches for the files no more, and the task's
// earlier outputs, time records, run records and manifest are removed first, each file then
// arrives whole (files/file_copy.h), and the manifest, naming the host, comes last; then the
// record of the host's run is kept as a run here keeps it, when the program and the contest's
// files are still those sent. False, with `why`, when a file or the record cannot be removed,
// placed or written.
bool PlaceReturned(const SentJob& job, const JobManifest& manifest, const std::string& back_dir,
                   std::string& why);

// The manifest a spread run left in the job's working directory, when it says that this
// program ran on these inputs to the end, the files there are as it lists them, and the
// record of the run kept in the contest directory says the same.
std::optional<JobManifest> FinishedEarlier(const SentJob& job);

}  // namespace contest
