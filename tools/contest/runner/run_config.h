// run.conf in the contest directory: how contest build compiles and contest run limits the
// contestants' programs. Optional; every key has a default. See docs/running.md.
//
//   # a comment
//   compile.cpp = g++ -std=gnu++17 -O2 -o "$PROGRAM" "$SOURCE"
//   memory = 512M
//   [BOXES]
//   time-margin = 0.5
//
// Keys before the first [TASK] line hold for every task; a section changes them for one task
// (named in any letter case). Compile commands stand before the first section.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace contest {

struct RunLimits {
  std::uint64_t memory_bytes = 256ull << 20;
  std::uint64_t output_bytes = 64ull << 20;
  int processes = 32;  // of the sandbox's user, bubblewrap's own process included
  int open_files = 64;
  std::int64_t time_margin_microseconds = 1000000;  // CPU limit = time limit + this, rounded up
  double wall_factor = 3;                           // wall-clock limit = this x the CPU limit
};

struct RunConfig {
  std::map<std::string, std::string> compile;  // by source extension: "c", "cpp", "pas", "py"
  RunLimits limits;
  std::map<std::string, RunLimits> task_limits;  // by upper-cased task name

  const RunLimits& LimitsOf(const std::string& task_key) const;
};

inline constexpr const char* kRunConfigName = "run.conf";

// The default commands, run by /bin/sh in the sandbox's directory with SOURCE, PROGRAM and
// TASK set.
RunConfig DefaultRunConfig();

struct RunConfigError {
  std::string path;
  int line = 0;  // 0: the file as a whole
  std::string what;

  std::string Text() const;  // "PATH:LINE: WHAT"
};

// Reads `contest_dir`/run.conf over the defaults; the defaults alone when there is none.
std::optional<RunConfig> ReadRunConfig(const std::string& contest_dir, RunConfigError& error);

}  // namespace contest
