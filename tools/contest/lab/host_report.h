// What `contest host-check` reports of the host it runs on, for a jury that spreads its runs
// over hosts: the tool's version, whether the sandbox works and how it holds the limits, the
// cores, the languages' programs, and the calibration's time.
//
// Text lines, the tool's own:
//   contest host-check 1
//   version 1.1.0
//   sandbox works              or: sandbox fails: WHY
//   memory-limit cgroup        or: memory-limit address space
//   users own                  (a user id per sandbox slot) or: users login
//   cores 15                   the cores this process may run on
//   tools gcc g++ python3      those of kLanguageTools found in /usr/bin:/bin
//   calibration 35012          microseconds of CPU (calibration.h)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace contest {

// The programs the languages need: the compilers, and python3, which also runs the Python
// programs built elsewhere.
inline constexpr const char* kLanguageTools[] = {"gcc", "g++", "fpc", "python3"};

struct HostReport {
  std::string version;
  std::string sandbox_failure;  // empty: the sandbox works
  std::string memory_limit;
  std::string users;
  int cores = 0;
  std::vector<std::string> tools;
  std::int64_t calibration_microseconds = 0;
};

// This host's report; takes the calibration's time, a third of a second or so.
HostReport ThisHostReport();

std::string HostReportBytes(const HostReport& report);
// Empty, with `why`, when `bytes` are no whole report.
std::optional<HostReport> ParseHostReport(const std::string& bytes, std::string& why);

}  // namespace contest
