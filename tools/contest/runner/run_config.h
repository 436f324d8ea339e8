// run.conf in the contest directory: how contest build compiles and contest run limits the
// contestants' programs. Optional; every key has a default. See docs/running.md.
//
//   # a comment
//   compile.cpp = g++ -std=gnu++17 -O2 -o "$PROGRAM" "$SOURCE"
//   memory = 512M
//   [BOXES]
//   time-margin = 0.5
//   io = files
//
// Keys before the first [TASK] line hold for every task; a section changes them for one task
// (named in any letter case). Compile commands stand before the first section.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/run_limits.h"

namespace contest {

enum class IoMode {
  kStandard,  // the test input on standard input, standard output becomes the output
  kFiles,     // TASK.be in the current directory, TASK.ki taken from it
};

struct RunConfig {
  std::map<std::string, std::string> compile;  // by language, the suffix of its sources
  RunLimits limits = DefaultRunLimits();
  std::map<std::string, RunLimits> task_limits;  // by upper-cased task name
  IoMode io = IoMode::kStandard;                 // the io key: how programs read and write
  std::map<std::string, IoMode> task_io;         // by upper-cased task name
  std::map<std::string, int> section_lines;      // where each task's section begins

  const RunLimits& LimitsOf(const std::string& task_key) const;
  IoMode IoOf(const std::string& task_key) const;
};

inline constexpr const char* kRunConfigName = "run.conf";

// The default commands, run by /bin/sh in the sandbox's directory with SOURCE, PROGRAM and
// TASK set. Their languages are the languages there are: run.conf changes their commands only.
RunConfig DefaultRunConfig();

// The languages, in order.
std::vector<std::string> Languages();

// The languages in words, each after `prefix`, the last two joined by `conjunction`:
// LanguageList("TASK.", "and") reads "TASK.A, TASK.B and TASK.C" for three.
std::string LanguageList(std::string_view prefix, std::string_view conjunction);

// The value of a run.conf key that reads as `reading`; nothing when the text is not one.
std::optional<std::uint64_t> ReadLimitValue(Reading reading, std::string_view text);

struct RunConfigError {
  std::string path;
  int line = 0;  // 0: the file as a whole
  std::string what;

  std::string Text() const;  // "PATH:LINE: WHAT"
};

// Reads `contest_dir`/run.conf over the defaults; the defaults alone when there is none.
std::optional<RunConfig> ReadRunConfig(const std::string& contest_dir, RunConfigError& error);

// The contest's run.conf, whose every section is for a task of verseny.dat: a section for no
// task (a misspelt name) would change nothing and say nothing.
std::optional<RunConfig> ReadRunConfig(const ContestDescription& contest, RunConfigError& error);

}  // namespace contest
