/*
 * Decides which collected grade files belong to the current run. ManifestOfRun lists what a run
 * read, and MarkEarlierRuns later holds collected results against that list, or against file times
 * when there is no usable manifest. Both walk the results by job number and name a grade file
 * through GradeFilePath, so results and work_dirs must be in the same order.
 */
#include "tools/contest/grading/earlier_runs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include "tools/contest/files/file_read.h"
#include "tools/contest/files/job_grid.h"
#include "tools/contest/grading/grade_manifest.h"
#include "tools/contest/grading/installation.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// The grade file of `job`, absolute, as the manifest names it.
std::string GradeFilePath(const ContestDescription& description,
                          const std::vector<std::string>& work_dirs, std::size_t job) {
  const JobCell cell = JobGrid(work_dirs.size(), description.tasks.size()).At(job);
  // Absolute and normalized, so that "a/../b" and "b" give the same manifest entry when two
  // commands spell a directory differently. Symbolic links are not resolved.
  const fs::path grade_file =
      fs::absolute(work_dirs[cell.work_dir]) / GradeFileName(description.tasks[cell.task]);
  return grade_file.lexically_normal().string();
}

std::uint64_t ModifiedNs(const std::string& path) {
  struct stat info;
  // A file that cannot be examined counts as time 0, which never raises the maximum in
  // ContestChanged.
  return ::stat(path.c_str(), &info) == 0 ? IdentityOf(info).mtime_ns : 0;
}

// The last time anything a checker reads in the contest directory changed.
std::uint64_t ContestChanged(const ContestDescription& description) {
  // Names are appended to the directory as they are, so it has to end with a separator already.
  std::uint64_t newest = ModifiedNs(description.directory + "verseny.dat");
  for (const TaskEntry& task : description.tasks) {
    newest = std::max(newest, ModifiedNs(FindProgram(description, task).path));
    for (int t = 1; t <= std::min(task.tests, testlib::kMaxTests); ++t) {
      for (const char* stem : {".be", ".ki"}) {
        newest = std::max(newest, ModifiedNs(description.directory + TestFileName(task, stem, t)));
      }
    }
  }
  return newest;
}

std::optional<GradeManifest> ReadManifest(const std::string& output_dir) {
  const fs::path path = fs::path(output_dir) / kRunManifestName;
  const std::optional<std::string> bytes = ReadTrustedFile(path.string());
  // A manifest that cannot be read is passed over silently; one that is read but does not parse is
  // reported below. Either way the caller falls back to file times.
  if (!bytes) return std::nullopt;
  std::string failure;
  std::optional<GradeManifest> manifest = GradeManifest::Parse(*bytes, failure);
  if (!manifest) {
    std::cerr << "contest: " << path.string() << " is no run manifest (" << failure
              << "); grade files are told from earlier ones by their age alone\n";
  }
  return manifest;
}

}  // namespace

std::string ManifestOfRun(const ContestDescription& description,
                          const std::vector<std::string>& work_dirs,
                          const std::vector<TaskResult>& results) {
  GradeManifest manifest;
  for (std::size_t job = 0; job < results.size(); ++job) {
    const std::string path = GradeFilePath(description, work_dirs, job);
    // A job that finished without a grade is entered in neither way.
    if (results[job].sheet) {
      manifest.Graded(path, results[job].grade_file);
    } else if (results[job].unfinished) {
      manifest.Unfinished(path);
    }
  }
  return manifest.Bytes();
}

void MarkEarlierRuns(const ContestDescription& description,
                     const std::vector<std::string>& work_dirs, const std::string& output_dir,
                     std::vector<TaskResult>& results) {
  const std::optional<GradeManifest> manifest = ReadManifest(output_dir);
  // The contest's files are examined only when there is no manifest, since the time is not used
  // otherwise.
  const std::uint64_t changed = manifest ? 0 : ContestChanged(description);
  for (std::size_t job = 0; job < results.size(); ++job) {
    TaskResult& result = results[job];
    if (!result.sheet) continue;
    std::optional<std::string> why;
    if (manifest) {
      why = manifest->EarlierRun(GradeFilePath(description, work_dirs, job), result.grade_file);
    } else if (result.grade_file.mtime_ns < changed) {
      why = "grade file from an earlier run: older than the contest's files";
    }
    if (why) {
      // Sheet and points go together, so that no points remain for a task shown as not graded.
      result.sheet.reset();
      result.points = 0;
      result.not_graded = *why;
    }
  }
}

}  // namespace contest
