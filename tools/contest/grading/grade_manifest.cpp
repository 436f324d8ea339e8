/*
 * Turns a GradeManifest into text and back, and makes file identities out of stat results.
 * ParseGradeManifest picks the format from the first line, then hands every later line to the
 * reader of that format. Both readers fill the manifest through AddTask and AddWorkDir, so either
 * format ends up in the same structure without duplicates. Writing produces the second format
 * only. One bad line refuses the whole text, with its line number in `failure`.
 */
#include "tools/contest/grading/grade_manifest.h"

#include <algorithm>
#include <filesystem>

#include "testlib/grade_file_layout.h"
#include "tools/contest/files/decimal.h"
#include "tools/contest/files/line_text.h"

namespace contest {

namespace {

constexpr std::string_view kFirstLine = "contest grade run manifest 2";
constexpr std::string_view kFirstFormat = "contest grade run manifest 1";

// A grade file's path in a manifest of the first format: its task and working directory.
bool AddGradeFile(std::string_view path_text, GradeManifest& manifest) {
  const std::optional<std::string> path = UnescapedLine(path_text);
  if (!path) return false;
  const std::filesystem::path file(*path);
  const std::string name = file.filename().string();
  const std::string_view suffix = testlib::kGradeFileSuffix;
  // The name must be longer than the suffix so that a task name is left, and testing the length
  // first keeps the unsigned subtraction from wrapping. "/x/ROUTE.grd" gives task ROUTE and
  // directory "/x", while "/x/.grd" and a bare "ROUTE.grd" are refused.
  if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix ||
      !file.has_parent_path()) {
    return false;
  }
  manifest.AddTask(name.substr(0, name.size() - suffix.size()));
  manifest.AddWorkDir(file.parent_path().string());
  return true;
}

// "graded D I S M PATH" or "unfinished PATH".
bool ParseFirstFormatLine(std::string_view line, GradeManifest& manifest) {
  if (line.substr(0, 11) == "unfinished ") return AddGradeFile(line.substr(11), manifest);
  if (line.substr(0, 7) != "graded ") return false;
  line.remove_prefix(7);
  // The four numbers are checked as decimals and then dropped. What remains after the fourth blank
  // is the path, whole, so blanks inside it survive.
  for (int field = 0; field < 4; ++field) {
    const std::size_t blank = line.find(' ');
    if (blank == 0 || blank == std::string_view::npos || !ParseDecimal(line.substr(0, blank))) {
      return false;
    }
    line.remove_prefix(blank + 1);
  }
  return AddGradeFile(line, manifest);
}

bool ParseLine(std::string_view line, GradeManifest& manifest) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, blank);
  const std::optional<std::string> value = UnescapedLine(line.substr(blank + 1));
  if (!value || value->empty()) return false;
  // An empty value was refused above, so an empty contest_dir means no contest line came before. A
  // second contest line fails this test and ends in the last branch, like an unknown key.
  if (key == "contest" && manifest.contest_dir.empty()) {
    manifest.contest_dir = *value;
  } else if (key == "task") {
    manifest.AddTask(*value);
  } else if (key == "workdir") {
    manifest.AddWorkDir(*value);
  } else {
    return false;
  }
  return true;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& info) {
  // Seconds are widened to unsigned 64 bits before the multiplication: 1700000000 s and 123456789
  // ns become 1700000000123456789.
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
              static_cast<std::uint64_t>(info.st_mtim.tv_nsec)};
}

void GradeManifest::AddTask(const std::string& task) {
  // A linear search keeps the order of first mention, which is also the order written out.
  if (std::find(tasks.begin(), tasks.end(), task) == tasks.end()) tasks.push_back(task);
}

void GradeManifest::AddWorkDir(const std::string& work_dir) {
  if (std::find(work_dirs.begin(), work_dirs.end(), work_dir) == work_dirs.end()) {
    work_dirs.push_back(work_dir);
  }
}

std::string GradeManifestBytes(const GradeManifest& manifest) {
  std::string bytes = std::string(kFirstLine) + "\n";
  bytes += "contest " + EscapedLine(manifest.contest_dir) + "\n";
  for (const std::string& task : manifest.tasks) bytes += "task " + EscapedLine(task) + "\n";
  for (const std::string& dir : manifest.work_dirs) bytes += "workdir " + EscapedLine(dir) + "\n";
  return bytes;
}

std::optional<GradeManifest> ParseGradeManifest(std::string_view bytes, std::string& failure) {
  GradeManifest manifest;
  bool first_format = false;
  for (int line_number = 1; !bytes.empty(); ++line_number) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      failure = "line " + std::to_string(line_number) + " has no line end";
      return std::nullopt;
    }
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (line_number == 1) {
      first_format = line == kFirstFormat;
      if (!first_format && line != kFirstLine) {
        failure = "not a grading manifest";
        return std::nullopt;
      }
      continue;
    }
    if (!(first_format ? ParseFirstFormatLine(line, manifest) : ParseLine(line, manifest))) {
      failure = "line " + std::to_string(line_number) + " is no line of a grading manifest";
      return std::nullopt;
    }
  }
  // A first-format manifest may be its first line alone. In the second format, task lines without
  // a contest or a working directory still count as empty.
  if (manifest.work_dirs.empty() && !first_format && manifest.contest_dir.empty()) {
    failure = "empty";
    return std::nullopt;
  }
  return manifest;
}

}  // namespace contest
