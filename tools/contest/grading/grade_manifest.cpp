#include "tools/contest/grading/grade_manifest.h"

#include <cstdint>
#include <string_view>

#include "tools/contest/files/decimal.h"

namespace contest {

namespace {

constexpr std::string_view kFirstLine = "contest grade run manifest 1";

std::string Escaped(const std::string& path) {
  std::string text;
  for (char c : path) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else {
      text += c;
    }
  }
  return text;
}

bool Unescaped(std::string_view text, std::string& path) {
  path.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      path += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    if (text[i] == '\\') {
      path += '\\';
    } else if (text[i] == 'n') {
      path += '\n';
    } else if (text[i] == 'r') {
      path += '\r';
    } else {
      return false;
    }
  }
  return true;
}

// The next blank-ended decimal field of `line`, taken off it.
bool TakeNumber(std::string_view& line, std::uint64_t& value) {
  std::size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string_view::npos) return false;
  const std::optional<std::uint64_t> number = ParseDecimal(line.substr(0, blank));
  if (!number) return false;
  value = *number;
  line.remove_prefix(blank + 1);
  return true;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
              static_cast<std::uint64_t>(info.st_mtim.tv_nsec)};
}

void GradeManifest::Graded(const std::string& grade_file, const FileIdentity& identity) {
  jobs_[grade_file] = identity;
}

void GradeManifest::Unfinished(const std::string& grade_file) {
  jobs_[grade_file] = std::nullopt;
}

std::string GradeManifest::Bytes() const {
  std::string bytes = std::string(kFirstLine) + "\n";
  for (const auto& [path, identity] : jobs_) {
    if (identity) {
      bytes += "graded " + std::to_string(identity->device) + " " +
               std::to_string(identity->inode) + " " + std::to_string(identity->size) + " " +
               std::to_string(identity->mtime_ns) + " ";
    } else {
      bytes += "unfinished ";
    }
    bytes += Escaped(path) + "\n";
  }
  return bytes;
}

std::optional<GradeManifest> GradeManifest::Parse(const std::string& bytes, std::string& failure) {
  std::string_view rest = bytes;
  GradeManifest manifest;
  for (int line_number = 1; !rest.empty(); ++line_number) {
    std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
      failure = "line " + std::to_string(line_number) + " has no line end";
      return std::nullopt;
    }
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (line_number == 1) {
      if (line != kFirstLine) {
        failure = "not a run manifest";
        return std::nullopt;
      }
      continue;
    }
    std::string path;
    bool good = false;
    if (line.substr(0, 11) == "unfinished ") {
      good = Unescaped(line.substr(11), path);
      if (good) manifest.Unfinished(path);
    } else if (line.substr(0, 7) == "graded ") {
      line.remove_prefix(7);
      std::uint64_t numbers[4];
      good = TakeNumber(line, numbers[0]) && TakeNumber(line, numbers[1]) &&
             TakeNumber(line, numbers[2]) && TakeNumber(line, numbers[3]) && Unescaped(line, path);
      const FileIdentity identity{numbers[0], numbers[1], numbers[2], numbers[3]};
      if (good) manifest.Graded(path, identity);
    }
    if (!good || path.empty()) {
      failure = "line " + std::to_string(line_number) + " is no job";
      return std::nullopt;
    }
  }
  if (bytes.empty()) {
    failure = "empty";
    return std::nullopt;
  }
  return manifest;
}

std::optional<std::string> GradeManifest::EarlierRun(const std::string& grade_file,
                                                     const FileIdentity& identity) const {
  auto found = jobs_.find(grade_file);
  if (found == jobs_.end())
    return "grade file from an earlier run: not written by the last grade run";
  if (!found->second) {
    return "grade file from an earlier run: the last grade run ended before this job finished";
  }
  if (*found->second == identity) return std::nullopt;
  // Most often a jury's `contest job` regrading one task by hand. Whoever wrote it, a file
  // the run did not read is never summed: only the words differ.
  if (identity.mtime_ns > found->second->mtime_ns) {
    return "grade file written after the last contest grade into this output directory; run "
           "contest grade again, or contest standings into a new output directory";
  }
  return "grade file from an earlier run: not the file the last grade run read";
}

}  // namespace contest
