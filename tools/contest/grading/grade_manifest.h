// The grading manifest, kept beside the standings: which contest, which tasks and which working
// directories the standings in that output directory cover, so that grading some contestants or
// some tasks again merges into the full standings there instead of replacing them.
//
// A text file, "grade-run.txt", the tool's own, LF line ends:
//   contest grade run manifest 2
//   contest PATH       the contest directory, absolute
//   task NAME          each task of the standings, as verseny.dat names it
//   workdir PATH       each working directory, absolute, as it was first named
// A path's backslashes and line ends are written as \\, \n and \r. A manifest of the first
// format (a line per grade file: "graded DEVICE INODE SIZE MTIME_NS PATH" or "unfinished
// PATH", no contest line) reads as its grade files' tasks and working directories.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

struct GradeManifest {
  std::string contest_dir;  // empty in a manifest of the first format
  std::vector<std::string> tasks;
  std::vector<std::string> work_dirs;

  bool operator==(const GradeManifest&) const = default;

  // Adds what is not there yet, in the order given.
  void AddTask(const std::string& task);
  void AddWorkDir(const std::string& work_dir);
};

std::string GradeManifestBytes(const GradeManifest& manifest);
// Empty, with `failure` saying where, when `bytes` are no manifest of either format.
std::optional<GradeManifest> ParseGradeManifest(std::string_view bytes, std::string& failure);

}  // namespace contest
