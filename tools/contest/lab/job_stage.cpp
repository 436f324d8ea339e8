/*
 * Builds the directories that parallel carries to a host: one copy of a task's inputs, and for
 * each attempt a directory that links to that copy and holds the program. StageTask has to come
 * first, since StageAttempt links from the directory it made. Both digests are taken from the
 * staged files and not from the originals, so they describe what is sent even when the originals
 * change meanwhile.
 */
#include "tools/contest/lab/job_stage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/contest/files/file_copy.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/runner/run_config.h"
#include "tools/contest/runner/sandbox.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// Both stages go through this one list, so an attempt looks for just the names the task's copy may
// hold.
std::vector<std::string> TaskFileNames(const TaskEntry& task) {
  std::vector<std::string> names = {"verseny.dat", kRunConfigName};
  for (int test = 1; test <= task.tests; ++test) names.push_back(TestFileName(task, ".be", test));
  return names;
}

// A directory that exists already is an error too, so files left by something else cannot slip
// into a stage.
bool MakeDirectory(const std::string& dir, std::string& why) {
  if (::mkdir(dir.c_str(), 0755) == 0) return true;
  why = "cannot make " + dir + ": " + std::strerror(errno);
  return false;
}

}  // namespace

std::optional<StagedTask> StageTask(const std::string& contest_dir, const TaskEntry& task,
                                    const std::string& dir, std::string& why) {
  if (!MakeDirectory(dir, why)) return std::nullopt;
  for (const std::string& name : TaskFileNames(task)) {
    const std::string from = InDirectory(contest_dir, name);
    std::error_code error;
    if (!fs::exists(from, error)) continue;  // a missing input is the host's to report
    // The jury's files may be links to where it keeps its test data: their contents go.
    fs::copy_file(from, InDirectory(dir, name), error);
    if (error) {
      why = "cannot copy " + from + ": " + error.message();
      return std::nullopt;
    }
  }
  std::optional<std::string> inputs = InputsDigest(dir, task, why);
  if (!inputs) return std::nullopt;
  return StagedTask{dir, *inputs};
}

std::optional<FileDigest> StageAttempt(const StagedTask& staged, const TaskEntry& task,
                                       const std::string& work_dir, const std::string& dir,
                                       std::string& why) {
  const std::string contest = InDirectory(dir, "contest");
  const std::string back = InDirectory(dir, "back");
  if (!MakeDirectory(dir, why) || !MakeDirectory(contest, why) || !MakeDirectory(back, why)) {
    return std::nullopt;
  }
  for (const std::string& name : TaskFileNames(task)) {
    const std::string from = InDirectory(staged.dir, name);
    // A file that StageTask skipped is absent here as well, so ENOENT is passed over. Hard links
    // copy no data, but they need the task's directory and the attempt's on one file system.
    if (::link(from.c_str(), InDirectory(contest, name).c_str()) != 0 && errno != ENOENT) {
      why = "cannot link " + from + ": " + std::strerror(errno);
      return std::nullopt;
    }
  }
  const std::string program = task.name + ".exe";
  // The attempt gets a copy, so a later build in the working directory does not change it.
  const CopyResult copied = CopyUntrustedFile(InDirectory(work_dir, program),
                                              InDirectory(back, program), kProgramCap, 0755);
  if (!copied.copied) {
    why = copied.too_large ? program + " is larger than 512 MiB" : copied.why;
    return std::nullopt;
  }
  return DigestOfFile(InDirectory(back, program), why);
}

}  // namespace contest
