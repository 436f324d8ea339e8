// What one contestant's run of one task left, as a record of the tool's own: the manifest a
// host writes after `contest run-job --manifest`, from which the jury takes exactly the files
// the host wrote, and the run record TASK.run that a spread run leaves in the working directory
// beside the outputs and time records, naming the host, so that a later run can tell a pair run
// to its end from one cut short.
//
// A text file, LF line ends:
//   contest run record 1
//   host NAME               who ran it (the jury's record; a host's manifest has none)
//   io stdin|files
//   program SIZE SHA256     the TASK.exe that ran
//   inputs SHA256           of verseny.dat, run.conf and the task's test inputs (InputsDigest)
//   file NAME SIZE SHA256   each output and time record the run left, in test order
//   problem TEST TEXT       the runner's own failure on a test
//   end COUNT               the number of lines between the first and this one
// A text's backslashes and line ends are written as \\, \n and \r.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/contestant_run.h"

namespace contest {

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // 64 small hex digits

  bool operator==(const FileDigest&) const = default;
};

// The digest of a plain file, read without following a link; empty, with `why`, otherwise.
std::optional<FileDigest> DigestOfFile(const std::string& path, std::string& why);

// One digest over the contest files a run of `task` reads: verseny.dat, run.conf and each test
// input, by name, with the absent ones marked absent. Empty, with `why`, when one that is
// there cannot be read.
std::optional<std::string> InputsDigest(const std::string& contest_dir, const TaskEntry& task,
                                        std::string& why);

struct RecordedFile {
  std::string name;  // in the working directory
  FileDigest digest;

  bool operator==(const RecordedFile&) const = default;
};

struct RecordedProblem {
  int test = 0;
  std::string text;

  bool operator==(const RecordedProblem&) const = default;
};

struct RunRecord {
  std::string host;  // empty in a host's manifest
  IoMode io = IoMode::kStandard;
  FileDigest program;
  std::string inputs;
  std::vector<RecordedFile> files;
  std::vector<RecordedProblem> problems;

  bool operator==(const RunRecord&) const = default;
};

// TASK.run, beside the task's outputs and time records.
std::string RunRecordName(const TaskEntry& task);

std::string RunRecordBytes(const RunRecord& record);
// The record in the file at `path`, read without following a link; empty, with `why`, when
// there is none or it is no whole record.
std::optional<RunRecord> ReadRunRecord(const std::string& path, std::string& why);
// The contents of a small plain file, read without following a link: a record, a time record.
std::optional<std::string> ReadSmallPlainFile(const std::string& path, std::string& why);
// Empty, with `why`, when `bytes` are no whole record.
std::optional<RunRecord> ParseRunRecord(const std::string& bytes, std::string& why);

// The record of a finished run of `task` in `work_dir`: its program and inputs, every output
// and time record of the task there, and the runner's problems. Empty, with `why`, when a file
// there cannot be read.
std::optional<RunRecord> RecordOfRun(const TaskEntry& task, const std::string& contest_dir,
                                     const std::string& work_dir, IoMode io,
                                     const ContestantRun& run, std::string& why);

// Why the files in `dir` are not the ones `record` lists, naming the first that differs, or
// that a file it lists is none of the task's outputs and time records; empty when they are.
std::optional<std::string> RecordMismatch(const RunRecord& record, const TaskEntry& task,
                                          const std::string& dir);

// A file of `dir` that is one of the task's outputs and time records and that `record` does not
// list: a checker would read it as the run's.
std::optional<std::string> UnlistedTestFile(const RunRecord& record, const TaskEntry& task,
                                            const std::string& dir);

// The host that the run record of `task` in `work_dir` names, when the task's outputs and time
// records there are exactly those it lists; empty when there is no such record, or a run
// since (on this machine, say) or a hand has changed them.
std::string VerifiedRunHost(const TaskEntry& task, const std::string& work_dir);

}  // namespace contest
