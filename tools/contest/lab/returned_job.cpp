/*
 * Takes home what a host sent back for a job and tells later whether a job is already done.
 * CheckReturned holds the manifest against the job and the files in back/, and PlaceReturned,
 * meant for a manifest that passed, moves the files into the working directory. FinishedEarlier
 * repeats the checks there for a later run. The order inside PlaceReturned matters: old records go
 * first and new ones come last, so a placement that breaks off does not pass for a finished job.
 */
#include "tools/contest/lab/returned_job.h"

#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_copy.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/files/record_store.h"
#include "tools/contest/lab/job_stage.h"
#include "tools/contest/runner/run_made.h"

namespace contest {

namespace {

// A manifest is about the job sent when it names the same program, inputs and way of reading.
std::optional<std::string> OtherJob(const SentJob& job, const JobManifest& manifest) {
  if (manifest.program != job.program) return "it ran another " + job.task->name + ".exe";
  if (manifest.inputs != job.inputs) return "it ran on other test inputs or another run.conf";
  if (manifest.io != job.io) return "it read and wrote another way (--io, or run.conf's io)";
  return std::nullopt;
}

// What a run here would have recorded of the host's run, once its files are in place: nothing
// when the program or the contest's files changed since they were sent.
bool RecordPlaced(const SentJob& job, const JobManifest& manifest, std::string& why) {
  const TaskEntry& task = *job.task;
  std::string unread;
  // A digest that cannot be taken is empty and so differs from the one sent, which ends here as
  // well. The result is true because the files are in place and only the record is left out.
  if (DigestOfFile(InDirectory(job.work_dir, task.name + ".exe"), unread) != job.program ||
      InputsDigest(job.contest_dir, task, unread) != job.inputs) {
    return true;
  }
  const RecordStore store(job.contest_dir);
  RunMade made(store, task, job.contest_dir, RunBasis(task, job.limits, job.io, job.work_dir),
               job.work_dir);
  if (!made.Begin(std::vector<bool>(static_cast<std::size_t>(task.tests)), why)) return false;
  for (int test = 1; test <= task.tests; ++test) {
    // A test with a listed problem is not recorded as done: of 3 tests with a problem in test 2,
    // Done is called for 1 and 3.
    const bool failed =
        std::any_of(manifest.problems.begin(), manifest.problems.end(),
                    [&](const ListedProblem& problem) { return problem.test == test; });
    if (!failed && !made.Done(test, why)) return false;
  }
  return true;
}

}  // namespace

std::optional<JobManifest> CheckReturned(const SentJob& job, const std::string& back_dir,
                                         std::string& why) {
  std::optional<JobManifest> record = ReadJobManifest(InDirectory(back_dir, kManifestName), why);
  if (!record) return std::nullopt;
  // The job is compared first, so a manifest of another job is refused for that reason before its
  // files are looked at.
  std::optional<std::string> wrong = OtherJob(job, *record);
  if (!wrong) wrong = ManifestMismatch(*record, *job.task, back_dir);
  if (wrong) {
    why = *wrong;
    return std::nullopt;
  }
  return record;
}

bool PlaceReturned(const SentJob& job, const JobManifest& manifest, const std::string& back_dir,
                   std::string& why) {
  const TaskEntry& task = *job.task;
  // Both records go before any output is touched; one that stayed would vouch for files that are
  // about to be replaced.
  if (!RecordStore(job.contest_dir).Remove(job.work_dir, RunMadeName(task), why) ||
      !RemoveIfPresent(InDirectory(job.work_dir, JobManifestName(task)), why)) {
    return false;
  }
  // Goes by the task's names and not the manifest's, so an output of an earlier run that this one
  // did not produce does not stay behind.
  for (const std::string& name : TestFileNames(task)) {
    if (!RemoveIfPresent(InDirectory(job.work_dir, name), why)) return false;
  }
  for (const ListedFile& file : manifest.files) {
    if (!MoveIntoPlace(InDirectory(back_dir, file.name), InDirectory(job.work_dir, file.name),
                       why)) {
      return false;
    }
  }
  const std::string path = InDirectory(job.work_dir, JobManifestName(task));
  // Written once every listed file is in place, so a manifest in the working directory does not
  // speak for files still to come.
  if (const std::uint16_t error = ReplaceFile(path, JobManifestBytes(manifest)); error != 0) {
    why = "cannot write " + path + ": " + ErrorWords(error);
    return false;
  }
  return RecordPlaced(job, manifest, why);
}

std::optional<JobManifest> FinishedEarlier(const SentJob& job) {
  std::string why;
  std::optional<JobManifest> record =
      ReadJobManifest(InDirectory(job.work_dir, JobManifestName(*job.task)), why);
  // Beyond the checks of CheckReturned, the manifest must name a host, no unlisted test file may
  // lie beside the listed ones, and the run's record must be up to date for this job's limits and
  // io. The reason for a miss is dropped, as each one means the same to the caller: not finished.
  if (!record || record->host.empty() || OtherJob(job, *record) ||
      ManifestMismatch(*record, *job.task, job.work_dir) ||
      UnlistedTestFile(*record, *job.task, job.work_dir) ||
      StateOfRun(RecordStore(job.contest_dir), *job.task, job.contest_dir,
                 RunBasis(*job.task, job.limits, job.io, job.work_dir), job.work_dir)
              .kind != RunState::Kind::kUpToDate) {
    return std::nullopt;
  }
  return record;
}

}  // namespace contest
