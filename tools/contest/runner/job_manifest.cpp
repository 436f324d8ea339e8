/*
 * Describes one finished run as a line-based text and later tells whether a directory still holds
 * exactly that run. On the way out, ManifestOfRun digests what lies in the directories and
 * JobManifestBytes turns the result into text. On the way in, ReadJobManifest takes the file under
 * a size cap, and ParseJobManifest hands each line to ParseLine and accepts the whole only at a
 * matching end line. ManifestMismatch and UnlistedTestFile then compare in opposite directions,
 * listed against present and present against listed, and VerifiedRunHost needs both to pass. The
 * names from TestFileNames are the common ground of writing and comparing.
 */
#include "tools/contest/runner/job_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <string_view>

#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_read.h"
#include "tools/contest/files/line_text.h"
#include "tools/contest/runner/run_record.h"

namespace contest {

namespace {

// JobManifestBytes writes this line and ParseJobManifest compares it whole, so changing any
// character makes manifests already on disk unreadable.
constexpr const char* kFirstLine = "contest job manifest 1";
// Far more than the manifest of a thousand tests.
constexpr std::uint64_t kManifestCap = 1 << 20;

// Takes plain digits only, so a sign, a blank or an empty text fails. Nineteen digits are at most
// 9999999999999999999, which is below 2^64, so the conversion cannot overflow and its result needs
// no check.
bool ParseNumber(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return true;
}

// "SIZE SHA256" at the start of `rest`, and what follows it after one blank.
bool ParseDigest(const std::string& rest, FileDigest& digest, std::string* after) {
  const std::size_t blank = rest.find(' ');
  if (blank == std::string::npos || !ParseNumber(rest.substr(0, blank), digest.size)) return false;
  // A short text gives a short substring here, which IsSha256Hex then refuses. With "5 ", 64 hex
  // digits and " a.ki1", blank is 1 and end is 66, where the separating blank must stand; the name
  // starts at 67.
  digest.sha256 = rest.substr(blank + 1, kSha256HexDigits);
  const std::size_t end = blank + 1 + digest.sha256.size();
  if (!IsSha256Hex(digest.sha256)) return false;
  // Without `after` the digest must end the line, so trailing text is refused instead of ignored.
  if (after == nullptr) return end == rest.size();
  if (end >= rest.size() || rest[end] != ' ') return false;
  *after = rest.substr(end + 1);
  return true;
}

std::string ByteCount(std::uint64_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// One line of a manifest into `manifest`; false when it is no such line.
bool ParseLine(const std::string& line, JobManifest& manifest, bool& saw_io) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return false;
  const std::string key = line.substr(0, blank);
  const std::string rest = line.substr(blank + 1);
  if (key == "host") {
    std::optional<std::string> host = UnescapedLine(rest);
    if (!host || host->empty() || !manifest.host.empty()) return false;
    manifest.host = *host;
  } else if (key == "io") {
    if (saw_io || (rest != "stdin" && rest != "files")) return false;
    manifest.io = rest == "stdin" ? IoMode::kStandard : IoMode::kFiles;
    saw_io = true;
  } else if (key == "program") {
    if (!manifest.program.sha256.empty()) return false;
    return ParseDigest(rest, manifest.program, nullptr);
  } else if (key == "inputs") {
    if (!manifest.inputs.empty() || !IsSha256Hex(rest)) return false;
    manifest.inputs = rest;
  } else if (key == "file") {
    ListedFile file;
    std::string name;
    if (!ParseDigest(rest, file.digest, &name)) return false;
    std::optional<std::string> unescaped = UnescapedLine(name);
    if (!unescaped || unescaped->empty()) return false;
    file.name = *unescaped;
    manifest.files.push_back(std::move(file));
  } else if (key == "problem") {
    const std::size_t gap = rest.find(' ');
    std::uint64_t test = 0;
    // The bound keeps the later cast to int in range. Test 0 is accepted.
    if (gap == std::string::npos || !ParseNumber(rest.substr(0, gap), test) || test > 1000)
      return false;
    std::optional<std::string> text = UnescapedLine(rest.substr(gap + 1));
    if (!text) return false;
    manifest.problems.push_back({static_cast<int>(test), *text});
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The names are hashed in a fixed order, each followed by its file's digest or "absent". Changing
// the order, the list or that word changes the result for unchanged files, so it would no longer
// equal the digests in manifests already written.
std::optional<std::string> InputsDigest(const std::string& contest_dir, const TaskEntry& task,
                                        std::string& why) {
  std::vector<std::string> names = {"verseny.dat", kRunConfigName};
  for (int test = 1; test <= task.tests; ++test) names.push_back(TestFileName(task, ".be", test));
  Sha256 all;
  for (const std::string& name : names) {
    all.AddText(name);
    const std::string path = InDirectory(contest_dir, name);
    // Only ENOENT counts as absent; any other failure goes on to the digest, which reports it.
    // access follows links, so a link to nothing is absent too.
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
      all.AddText("absent");
      continue;
    }
    // The jury's files may be links to where it keeps its test data.
    std::optional<FileDigest> digest = DigestOfOpened(OpenJuryFile(path), path, why);
    if (!digest) return std::nullopt;
    all.AddText(DigestText(*digest));
  }
  return all.Hex();
}

// The lines are gathered first because the end line gives their number, without the first line and
// itself: io, program, inputs and one file make "end 4". An empty host is left out, since
// ParseLine refuses a host line without a name.
std::string JobManifestBytes(const JobManifest& manifest) {
  std::vector<std::string> lines;
  if (!manifest.host.empty()) lines.push_back("host " + EscapedLine(manifest.host));
  lines.push_back(std::string("io ") + (manifest.io == IoMode::kStandard ? "stdin" : "files"));
  lines.push_back("program " + DigestText(manifest.program));
  lines.push_back("inputs " + manifest.inputs);
  for (const ListedFile& file : manifest.files) {
    lines.push_back("file " + DigestText(file.digest) + " " + EscapedLine(file.name));
  }
  for (const ListedProblem& problem : manifest.problems) {
    lines.push_back("problem " + std::to_string(problem.test) + " " + EscapedLine(problem.text));
  }
  std::string bytes = std::string(kFirstLine) + "\n";
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes + "end " + std::to_string(lines.size()) + "\n";
}

std::optional<JobManifest> ParseJobManifest(const std::string& bytes, std::string& why) {
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, line) || line != kFirstLine) {
    why = "it is no job manifest (its first line is not \"" + std::string(kFirstLine) + "\")";
    return std::nullopt;
  }
  JobManifest manifest;
  bool saw_io = false;
  std::size_t count = 0;
  while (std::getline(in, line)) {
    // The end line is caught before it is counted or reaches ParseLine, which knows no such key.
    if (line.rfind("end ", 0) == 0) {
      std::uint64_t said = 0;
      std::string rest;
      // Nothing may follow the end line, not even an empty one. getline reads a last line the same
      // with or without its line end, so the last byte is looked at separately: a text cut just
      // before it is refused.
      if (!ParseNumber(line.substr(4), said) || said != count || std::getline(in, rest) ||
          bytes.back() != '\n') {
        why = "its end line does not close it";
        return std::nullopt;
      }
      if (!saw_io || manifest.program.sha256.empty() || manifest.inputs.empty()) {
        why = "it names no program, inputs or way of reading";
        return std::nullopt;
      }
      return manifest;
    }
    ++count;
    if (!ParseLine(line, manifest, saw_io)) {
      why = "line " + std::to_string(count + 1) + " is not a line of a job manifest";
      return std::nullopt;
    }
  }
  why = "it is cut short (no end line)";
  return std::nullopt;
}

std::optional<JobManifest> ReadJobManifest(const std::string& path, std::string& why) {
  std::string bytes;
  int error = 0;
  const ReadEnd end = ReadUntrustedFile(path, kManifestCap, bytes, error);
  if (end != ReadEnd::kRead) {
    // The message spells out the size in kManifestCap, so the two must change together.
    why = end == ReadEnd::kFailed     ? ErrorText(path, error)
          : end == ReadEnd::kTooLarge ? path + ": larger than 1 MiB"
                                      : path + ": not a plain file";
    return std::nullopt;
  }
  std::optional<JobManifest> manifest = ParseJobManifest(bytes, why);
  if (!manifest) why = path + ": " + why;
  return manifest;
}

// Lists what is in the directory, not what `run` ran, so files of tests kept from an earlier run
// are included, while problems come from this run's tests alone. It does not look at
// run.interrupted or run.not_run; the caller must. The host stays empty.
std::optional<JobManifest> ManifestOfRun(const TaskEntry& task, const std::string& contest_dir,
                                         const std::string& work_dir, IoMode io,
                                         const ContestantRun& run, std::string& why) {
  JobManifest manifest;
  manifest.io = io;
  std::optional<FileDigest> program = DigestOfFile(InDirectory(work_dir, task.name + ".exe"), why);
  std::optional<std::string> inputs = InputsDigest(contest_dir, task, why);
  if (!program || !inputs) return std::nullopt;
  manifest.program = *program;
  manifest.inputs = *inputs;
  for (const std::string& name : TestFileNames(task)) {
    const std::string path = InDirectory(work_dir, name);
    // A test that ended abnormally has no output, so a missing name is normal and simply not
    // listed.
    if (!IsPlainFile(path)) continue;
    std::optional<FileDigest> digest = DigestOfFile(path, why);
    if (!digest) return std::nullopt;
    manifest.files.push_back({name, *digest});
  }
  for (const TestRun& test : run.tests) {
    if (!test.problem.empty()) manifest.problems.push_back({test.test, test.problem});
  }
  return manifest;
}

std::optional<std::string> ManifestMismatch(const JobManifest& manifest, const TaskEntry& task,
                                            const std::string& dir) {
  const std::vector<std::string> names = TestFileNames(task);
  std::vector<std::string> seen;
  for (const ListedFile& file : manifest.files) {
    // The name is checked before it becomes part of a path, so a listed "../x" is never opened. A
    // name listed twice is refused with the same words.
    if (std::find(names.begin(), names.end(), file.name) == names.end() ||
        std::find(seen.begin(), seen.end(), file.name) != seen.end()) {
      return file.name + " is listed, but is none of " + task.name + "'s outputs and records";
    }
    seen.push_back(file.name);
    std::string why;
    std::optional<FileDigest> digest = DigestOfFile(InDirectory(dir, file.name), why);
    if (!digest) return why;
    if (digest->size != file.digest.size) {
      return file.name + " has " + ByteCount(digest->size) + ", where " +
             std::to_string(file.digest.size) + " are listed";
    }
    if (digest->sha256 != file.digest.sha256) {
      return file.name + " is not the file listed (its SHA-256 differs)";
    }
  }
  return std::nullopt;
}

std::string JobManifestName(const TaskEntry& task) {
  return task.name + ".manifest";
}

std::vector<std::string> TestFileNames(const TaskEntry& task) {
  std::vector<std::string> names;
  for (int test = 1; test <= task.tests; ++test) {
    names.push_back(TestFileName(task, ".ki", test));
    names.push_back(TestFileName(task, ".st", test));
    names.push_back(RunRecordName(task, test));
  }
  return names;
}

// An empty answer also comes from a matching manifest that names no host. Both comparisons return
// a value when something is wrong, so either one having a value rejects the manifest.
std::string VerifiedRunHost(const TaskEntry& task, const std::string& work_dir) {
  std::string why;
  std::optional<JobManifest> manifest =
      ReadJobManifest(InDirectory(work_dir, JobManifestName(task)), why);
  if (!manifest || ManifestMismatch(*manifest, task, work_dir) ||
      UnlistedTestFile(*manifest, task, work_dir)) {
    return "";
  }
  return manifest->host;
}

std::optional<std::string> UnlistedTestFile(const JobManifest& manifest, const TaskEntry& task,
                                            const std::string& dir) {
  for (const std::string& name : TestFileNames(task)) {
    bool listed = false;
    for (const ListedFile& file : manifest.files) listed = listed || file.name == name;
    struct stat info;
    // lstat also finds a directory or a link to nothing under one of these names. ManifestOfRun
    // skips such entries, so they show up here as unlisted.
    if (!listed && ::lstat(InDirectory(dir, name).c_str(), &info) == 0) return name;
  }
  return std::nullopt;
}

}  // namespace contest
