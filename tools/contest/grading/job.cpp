#include "tools/contest/grading/job.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "testlib/grade_file_layout.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_read.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/grading/checker_run.h"
#include "tools/contest/grading/scoring.h"
#include "tools/process/process.h"

namespace contest {

namespace {

// Far above the longest reason a job writes.
constexpr std::size_t kFailureRecordLimit = 1 << 20;

// Removes a grade file or failure record an earlier run left; false, with the reason, when it
// stays.
bool RemoveEarlier(const std::string& path, std::string& reason) {
  const int error = RemoveIfPresent(path);
  if (error != 0) reason = "cannot remove the earlier " + path + ": " + std::strerror(error);
  return error == 0;
}

// A checker killed part way leaves its grade file under a temporary name (the name, ".tmp-"
// and six random characters), or, killed just after the rename, a grade file nobody read.
void RemoveHalfDone(const std::string& work_dir, const std::string& grade_file_name) {
  RemoveIfPresent(InDirectory(work_dir, grade_file_name));
  const std::string prefix = grade_file_name + ".tmp-";
  DIR* listing = ::opendir(work_dir.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::string_view(entry->d_name).substr(0, prefix.size()) == prefix) {
      ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
  }
  ::closedir(listing);
}

std::string NoProgramReason(const TaskEntry& task, const InstalledProgram& program) {
  return "no checker for task " + task.name +
         " in the contest directory: " + DescribeProgram(program);
}

// Created anew (the job removed any earlier one), never through a link.
void WriteFailureRecord(const std::string& path, std::string& reason) {
  if (int error = WriteNewFile(path, reason + "\n", 0666)) {
    reason += " (the failure record " + path + " not written: " + std::strerror(error) + ")";
  }
}

}  // namespace

std::string GradeFileName(const TaskEntry& task) {
  return task.name + std::string(testlib::kGradeFileSuffix);
}
std::string FailureRecordName(const TaskEntry& task) {
  return GradeFileName(task) + ".failed";
}

TaskResult RunJob(const TaskEntry& task, const InstalledProgram& program,
                  const std::string& work_dir) {
  const std::string grade_file = InDirectory(work_dir, GradeFileName(task));
  const std::string failure_record = InDirectory(work_dir, FailureRecordName(task));
  TaskResult result;
  if (process::StopRequested()) {
    result.unfinished = true;
    result.not_graded = "not begun: grading was interrupted";
    return result;
  }
  if (!RemoveEarlier(grade_file, result.not_graded) ||
      !RemoveEarlier(failure_record, result.not_graded)) {
    return result;
  }
  if (program.state != InstalledProgram::State::kFound) {
    result.not_graded = NoProgramReason(task, program);
  } else {
    CheckerRun run = RunCheckerProgram(program.path, work_dir);
    if (run.Succeeded()) {
      result.sheet = ReadGradeFile(grade_file, task.tests, task.questions, ::geteuid(),
                                   result.not_graded, result.grade_file);
      if (result.sheet) {
        result.points = EarnedTotal(task, *result.sheet);
        return result;
      }
    } else if (process::StopRequested()) {
      RemoveHalfDone(work_dir, GradeFileName(task));
      result.unfinished = true;
      result.not_graded = "grading was interrupted before the checker ended";
    } else {
      result.not_graded = "checker " + DescribeFailure(run);
    }
  }
  WriteFailureRecord(failure_record, result.not_graded);
  return result;
}

TaskResult CollectResult(const TaskEntry& task, const std::string& work_dir) {
  TaskResult result;
  std::string bytes;
  int error = 0;
  // The working directory is the contestant's: read as anything there is read.
  if (ReadUntrustedFile(InDirectory(work_dir, FailureRecordName(task)), kFailureRecordLimit, bytes,
                        error) == ReadEnd::kRead) {
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    result.not_graded = bytes;
    return result;
  }
  result.sheet = ReadGradeFile(InDirectory(work_dir, GradeFileName(task)), task.tests,
                               task.questions, ::geteuid(), result.not_graded, result.grade_file);
  if (result.sheet) result.points = EarnedTotal(task, *result.sheet);
  return result;
}

}  // namespace contest
