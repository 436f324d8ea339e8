#include "tools/contest/grading/job.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "testlib/grade_file_layout.h"
#include "tools/contest/grading/checker_run.h"
#include "tools/contest/grading/scoring.h"
#include "tools/process/process.h"

namespace contest {

namespace {

// Far above the longest reason a job writes.
constexpr std::size_t kFailureRecordLimit = 1 << 20;

std::string InWorkDir(const std::string& work_dir, const std::string& name) {
  return work_dir.empty() || work_dir.back() == '/' ? work_dir + name : work_dir + "/" + name;
}

std::string ErrorText(int error) {
  return std::strerror(error);
}

// The working directory is the contestant's: a link there is not followed.
bool ReadContestantFile(const std::string& path, std::string& bytes, int& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  }
  if (error != 0) {
    ::close(fd);
    return false;
  }
  bytes.clear();
  char buffer[8192];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > kFailureRecordLimit) {
      error = EFBIG;
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

bool RemoveIfPresent(const std::string& path, std::string& reason) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  reason = "cannot remove the earlier " + path + ": " + ErrorText(errno);
  return false;
}

// A checker killed part way leaves its grade file under a temporary name (the name, ".tmp-"
// and six random characters), or, killed just after the rename, a grade file nobody read.
void RemoveHalfDone(const std::string& work_dir, const std::string& grade_file_name) {
  ::unlink(InWorkDir(work_dir, grade_file_name).c_str());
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
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  std::string line = reason + "\n";
  bool written =
      fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  int error = errno;
  if (fd >= 0 && ::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written)
    reason += " (the failure record " + path + " not written: " + ErrorText(error) + ")";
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
  const std::string grade_file = InWorkDir(work_dir, GradeFileName(task));
  const std::string failure_record = InWorkDir(work_dir, FailureRecordName(task));
  TaskResult result;
  if (process::StopRequested()) {
    result.unfinished = true;
    result.not_graded = "not begun: grading was interrupted";
    return result;
  }
  if (!RemoveIfPresent(grade_file, result.not_graded) ||
      !RemoveIfPresent(failure_record, result.not_graded)) {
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
  if (ReadContestantFile(InWorkDir(work_dir, FailureRecordName(task)), bytes, error)) {
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    result.not_graded = bytes;
    return result;
  }
  result.sheet = ReadGradeFile(InWorkDir(work_dir, GradeFileName(task)), task.tests, task.questions,
                               ::geteuid(), result.not_graded, result.grade_file);
  if (result.sheet) result.points = EarnedTotal(task, *result.sheet);
  return result;
}

}  // namespace contest
