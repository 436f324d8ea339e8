// What the contest tool's tests share: scratch directories, files, small contests built from
// the real checkers, and running the built tool as a process.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace contest::fixtures {

using TempDir = test_support::ScratchDirectory;
using test_support::NamesIn;
using test_support::ReadFile;
using test_support::WriteFile;

bool Exists(const std::string& path);

// The eight-byte record a runner leaves: tick count, then status.
std::string TimeRecord(int ticks, int status = 0);

std::string CheckerPath(std::string_view checker);

// A contest directory with the answer-list task ANSWERS, installed as a link to the answers
// checker: `tests` tests, each asking for the answers "A" and "B".
void WriteAnswersContest(const std::string& contest_dir, int tests);
// A working directory for it whose outputs are right in exactly the tests marked true.
void WriteAnswersContestant(const std::string& work_dir, const std::vector<bool>& right);

// The page in `output_dir` followed by each of its part files, in the order of their names: all
// the markup the page shows, to be searched.
std::string PageWithParts(const std::string& output_dir);

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

inline constexpr std::chrono::seconds kToolTimeLimit{120};

// Runs the built contest tool with `arguments` in the directory `cwd`, stopping it (exit code
// -1) after kToolTimeLimit.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& cwd = ".");

}  // namespace contest::fixtures
