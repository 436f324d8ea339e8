// The run manifest: what the last `contest grade` wrote, kept beside its standings, so that a
// later `contest standings` into the same directory can tell this run's grade files from an
// earlier run's (left where a job of the last run never started or never finished).
//
// A text file, "grade-run.txt", the tool's own: a first line naming the format, then one line
// per job, the grade file's absolute path last:
//   graded DEVICE INODE SIZE MTIME_NS PATH     the grade file the job read as its checker ended
//   unfinished PATH                            the job was stopped, or never started
// A path's backslashes and line ends are written as \\, \n and \r.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace contest {

inline constexpr const char* kRunManifestName = "grade-run.txt";

// A file as stat saw it: which file, and whether it was written since.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::uint64_t mtime_ns = 0;

  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& info);

class GradeManifest {
 public:
  void Graded(const std::string& grade_file, const FileIdentity& identity);
  void Unfinished(const std::string& grade_file);

  std::string Bytes() const;
  // Empty, with `failure` saying where, when `bytes` are no manifest.
  static std::optional<GradeManifest> Parse(const std::string& bytes, std::string& failure);

  // Empty when the file at `grade_file`, now `identity`, is the one the run read; otherwise
  // why it is not graded, in the words a jury reads.
  std::optional<std::string> EarlierRun(const std::string& grade_file,
                                        const FileIdentity& identity) const;

 private:
  std::map<std::string, std::optional<FileIdentity>> jobs_;  // absent identity: unfinished
};

}  // namespace contest
