#include "tools/contest/lab/returned_job.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/contest/files/untrusted_files.h"
#include "tools/contest/lab/job_stage.h"

namespace contest {

namespace {

// A name beside `path` that no other file of this run takes.
std::string Beside(const std::string& path) {
  static std::atomic<unsigned> made{0};
  return path + ".spread-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
}

// `to` is replaced, never written through: a rename when both are on one file system, else a
// copy beside it renamed onto it.
bool Place(const std::string& from, const std::string& to, std::string& why) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) {
    why = "cannot move " + from + " to " + to + ": " + std::strerror(errno);
    return false;
  }
  const std::string temporary = Beside(to);
  const CopyResult copied = CopyUntrustedFile(from, temporary, UINT64_MAX, 0644);
  if (!copied.copied) {
    why = copied.why;
    return false;
  }
  if (::rename(temporary.c_str(), to.c_str()) != 0) {
    why = "cannot rename " + temporary + " to " + to + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool WriteInPlace(const std::string& path, const std::string& bytes, std::string& why) {
  const std::string temporary = Beside(path);
  if (!WriteNewFile(temporary, bytes, why)) return false;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    why = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// A record is about the job sent when it names the same program, inputs and way of reading.
std::optional<std::string> OtherJob(const SentJob& job, const RunRecord& record) {
  if (record.program != job.program) return "it ran another " + job.task->name + ".exe";
  if (record.inputs != job.inputs) return "it ran on other test inputs or another run.conf";
  if (record.io != job.io) return "it ran with another --io";
  return std::nullopt;
}

}  // namespace

std::optional<RunRecord> CheckReturned(const SentJob& job, const std::string& back_dir,
                                       std::string& why) {
  std::optional<RunRecord> record = ReadRunRecord(InDirectory(back_dir, kManifestName), why);
  if (!record) return std::nullopt;
  std::optional<std::string> wrong = OtherJob(job, *record);
  if (!wrong) wrong = RecordMismatch(*record, *job.task, back_dir);
  if (wrong) {
    why = *wrong;
    return std::nullopt;
  }
  return record;
}

bool PlaceReturned(const SentJob& job, const RunRecord& record, const std::string& back_dir,
                   std::string& why) {
  const TaskEntry& task = *job.task;
  if (!RemoveIfPresent(InDirectory(job.work_dir, RunRecordName(task)), why)) return false;
  for (int test = 1; test <= task.tests; ++test) {
    for (const char* stem : {".ki", ".st"}) {
      if (!RemoveIfPresent(InDirectory(job.work_dir, TestFileName(task, stem, test)), why)) {
        return false;
      }
    }
  }
  for (const RecordedFile& file : record.files) {
    if (!Place(InDirectory(back_dir, file.name), InDirectory(job.work_dir, file.name), why)) {
      return false;
    }
  }
  return WriteInPlace(InDirectory(job.work_dir, RunRecordName(task)), RunRecordBytes(record), why);
}

std::optional<RunRecord> FinishedEarlier(const SentJob& job) {
  std::string why;
  std::optional<RunRecord> record =
      ReadRunRecord(InDirectory(job.work_dir, RunRecordName(*job.task)), why);
  if (!record || record->host.empty() || OtherJob(job, *record) ||
      RecordMismatch(*record, *job.task, job.work_dir) ||
      UnlistedTestFile(*record, *job.task, job.work_dir)) {
    return std::nullopt;
  }
  return record;
}

}  // namespace contest
