/*
 * Measures the host it runs on, writes the result as lines of text, and reads such text back.
 * ThisHostReport fills a HostReport, HostReportBytes prints it under kFirstLine, and
 * ParseHostReport checks that line and hands the later ones to ParseLine. A key added to the
 * writer has to be added to ParseLine too, because a line with an unknown key makes the whole
 * report fail.
 */
#include "tools/contest/lab/host_report.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

#include "tools/contest/lab/calibration.h"
#include "tools/contest/runner/sandbox.h"

namespace contest {

namespace {

constexpr const char* kFirstLine = "contest host-check 1";

bool OnSystemPath(const std::string& program) {
  constexpr std::array<const char*, 2> kDirs = {"/usr/bin/", "/bin/"};
  return std::ranges::any_of(
      kDirs, [&](const char* dir) { return ::access((dir + program).c_str(), X_OK) == 0; });
}

// Counts the cores in this process's affinity mask, which can be fewer than the machine has, as
// under taskset. When the mask cannot be read the answer is 1, the least that ParseLine accepts.
int UsableCores() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return CPU_COUNT(&cpus);
}

bool ParseCount(const std::string& text, std::int64_t& value) {
  // Twelve digits at most stay far inside an int64, so from_chars below cannot overflow and its
  // result needs no look. Digits only also keeps out signs, blanks and a trailing carriage return.
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return true;
}

// One line "KEY VALUE" into `report`; false when it is none of a report's.
bool ParseLine(const std::string& key, const std::string& value, HostReport& report) {
  std::int64_t number = 0;
  if (key == "version") {
    report.version = value;
  } else if (key == "sandbox") {
    if (value == "works") return true;
    if (value.rfind("fails: ", 0) != 0) return false;
    report.sandbox_failure = value.substr(7);
  } else if (key == "memory-limit") {
    report.memory_limit = value;
  } else if (key == "users") {
    report.users = value;
  } else if (key == "cores") {
    if (!ParseCount(value, number) || number < 1) return false;
    report.cores = static_cast<int>(number);
  } else if (key == "tools") {
    std::istringstream words(value);
    for (std::string tool; words >> tool;) report.tools.push_back(tool);
  } else if (key == "calibration") {
    if (!ParseCount(value, number) || number < 1) return false;
    report.calibration_microseconds = number;
  } else {
    return false;
  }
  return true;
}

}  // namespace

HostReport ThisHostReport() {
  HostReport report;
  report.version = GRADING_VERSION;
  std::string why;
  // An empty sandbox_failure means a sandbox that works, so a failure without a reason has to be
  // given some words.
  if (!SandboxWorks(why)) report.sandbox_failure = why.empty() ? "no reason given" : why;
  report.memory_limit = MemoryLimitKind();
  report.users = ::geteuid() == 0 ? "own" : "login";
  report.cores = UsableCores();
  for (const char* tool : kLanguageTools) {
    if (OnSystemPath(tool)) report.tools.push_back(tool);
  }
  report.calibration_microseconds = CalibrationMicroseconds();
  return report;
}

std::string HostReportBytes(const HostReport& report) {
  std::string tools;
  for (const std::string& tool : report.tools) tools += (tools.empty() ? "" : " ") + tool;
  std::string sandbox =
      report.sandbox_failure.empty() ? "works" : "fails: " + report.sandbox_failure;
  // A reason may run over several lines, and a line break left in it would make ParseHostReport
  // take the rest for a key of its own.
  for (char& c : sandbox) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return std::string(kFirstLine) + "\nversion " + report.version + "\nsandbox " + sandbox +
         "\nmemory-limit " + report.memory_limit + "\nusers " + report.users + "\ncores " +
         std::to_string(report.cores) + "\ntools " + tools + "\ncalibration " +
         std::to_string(report.calibration_microseconds) + "\n";
}

std::optional<HostReport> ParseHostReport(const std::string& bytes, std::string& why) {
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, line) || line != kFirstLine) {
    why = "it gave no report of contest host-check";
    return std::nullopt;
  }
  HostReport report;
  while (std::getline(in, line)) {
    // The first blank alone parts key from value, so "memory-limit address space" keeps both words
    // of its value.
    const std::size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (!ParseLine(key, value, report)) {
      why = "its report has a line that is none of a report's: " + line;
      return std::nullopt;
    }
  }
  // A report cut off between lines parses without complaint, so the fields still at their defaults
  // give it away. sandbox_failure and tools may rightly be empty and cannot serve for this.
  if (report.version.empty() || report.memory_limit.empty() || report.users.empty() ||
      report.cores == 0 || report.calibration_microseconds == 0) {
    why = "its report is cut short";
    return std::nullopt;
  }
  return report;
}

}  // namespace contest
