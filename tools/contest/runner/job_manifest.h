// What one contestant's run of one task left, as a manifest of the tool's own: the one a host
// writes after `contest run-job --manifest`, from which the jury takes exactly the files the
// host wrote, and the one a spread run keeps in the working directory, TASK.manifest, naming
// the host, so that a later run can tell a pair run to its end from one cut short.
//
// A text file, LF line ends:
//   contest job manifest 1
//   host NAME               who ran it (the jury's copy; a host's manifest has none)
//   io stdin|files          how the programs read and wrote
//   program SIZE SHA256     the TASK.exe that ran
//   inputs SHA256           of verseny.dat, run.conf and the task's test inputs (InputsDigest)
//   file SIZE SHA256 NAME   each output, time record and run record the run left, test by test
//   problem TEST TEXT       the runner's own failure on a test
//   end COUNT               the number of lines between the first and this one
// A text's backslashes and line ends are written as \\, \n and \r.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/files/file_digest.h"
#include "tools/contest/runner/contestant_run.h"
#include "tools/contest/runner/run_config.h"

namespace contest {

// One digest over the contest files a run of `task` reads: verseny.dat, run.conf and each test
// input, by name, with the absent ones marked absent. Empty, with `why`, when one that is
// there cannot be read.
std::optional<std::string> InputsDigest(const std::string& contest_dir, const TaskEntry& task,
                                        std::string& why);

struct ListedFile {
  std::string name;  // in the working directory
  FileDigest digest;

  bool operator==(const ListedFile&) const = default;
};

struct ListedProblem {
  int test = 0;
  std::string text;

  bool operator==(const ListedProblem&) const = default;
};

struct JobManifest {
  std::string host;  // empty in a host's manifest
  IoMode io = IoMode::kStandard;
  FileDigest program;
  std::string inputs;
  std::vector<ListedFile> files;
  std::vector<ListedProblem> problems;

  bool operator==(const JobManifest&) const = default;
};

// TASK.manifest, beside the task's outputs and records.
std::string JobManifestName(const TaskEntry& task);

std::string JobManifestBytes(const JobManifest& manifest);
// Empty, with `why`, when `bytes` are no whole manifest.
std::optional<JobManifest> ParseJobManifest(const std::string& bytes, std::string& why);
// The manifest in the file at `path`, read without following a link; empty, with `why`, when
// there is none or it is no whole manifest.
std::optional<JobManifest> ReadJobManifest(const std::string& path, std::string& why);

// The manifest of a finished run of `task` in `work_dir`, read as `io` says: its program and
// inputs, every output, time record and run record of the task there, and the runner's
// problems. Empty, with `why`, when a file there cannot be read.
std::optional<JobManifest> ManifestOfRun(const TaskEntry& task, const std::string& contest_dir,
                                         const std::string& work_dir, IoMode io,
                                         const ContestantRun& run, std::string& why);

// Why the files in `dir` are not the ones `manifest` lists, naming the first that differs, or
// that a file it lists is none of the task's outputs and records; empty when they are.
std::optional<std::string> ManifestMismatch(const JobManifest& manifest, const TaskEntry& task,
                                            const std::string& dir);

// A file of `dir` that is one of the task's outputs and records and that `manifest` does not
// list: the checker or the standings would read it as the run's.
std::optional<std::string> UnlistedTestFile(const JobManifest& manifest, const TaskEntry& task,
                                            const std::string& dir);

// The host that the manifest of `task` in `work_dir` names, when the task's outputs and records
// there are exactly those it lists; empty when there is no such manifest, or a run since (on
// this machine, say) or a hand has changed them.
std::string VerifiedRunHost(const TaskEntry& task, const std::string& work_dir);

// The task's outputs, time records and run records, test by test: the files a run leaves.
std::vector<std::string> TestFileNames(const TaskEntry& task);

}  // namespace contest
