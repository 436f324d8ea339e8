// Contest and working directories for the hostile suites, laid out as a grading host leaves
// them: the checker installed under its task's name beside verseny.dat and the jury's files,
// the contestant's program, outputs and time records in the working directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "checkers.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shown_bytes.h"

namespace hostile {

namespace fs = std::filesystem;

// Time texts of the grade file: a time record of 0 ticks, and a test never timed.
inline constexpr char kZeroTime[] = " 0.00000000000000E+0000";
inline constexpr char kNoTime[] = "-1.00000000000000E+0000";

using test_support::ReadFile;
using test_support::ScratchDirectory;
using test_support::WriteFile;

std::set<std::string> Listing(const fs::path& directory);

using test_support::Shown;

// The console line of the run-time error exit.
std::string RunTimeErrorLine(int code, std::string_view location);

// The eight-byte time record: tick count and status, little-endian.
std::string TimeRecord(std::int32_t ticks, std::int32_t status = 0);

// A verseny.dat entry for `checker` with a limit of 10 seconds and one point per question.
std::string ContestEntry(const Checker& checker, int tests);
std::string ContestDescription(const std::vector<const Checker*>& checkers, int tests);

// Writes verseny.dat, installs each checker as a link named after its task and writes its
// jury files for every test; returns the installed program of each checker, in order.
std::vector<fs::path> SetUpContest(const fs::path& contest,
                                   const std::vector<const Checker*>& checkers, int tests);

// The contestant's program and, for tests 1..`tests`, a time record of 0 ticks and `output`.
void SetUpWork(const fs::path& work, const Checker& checker, int tests, std::string_view output);

// The grade file of one run: per test the message of each question (a point exactly for
// "HELYES") and the time text.
struct GradedTest {
  std::vector<std::string> messages;
  std::string time = kZeroTime;
};
std::string GradeFile(int questions, const std::vector<GradedTest>& tests);

// Every question "HELYES".
GradedTest AllCorrect(const Checker& checker);
// `first` on question 1, the other questions without a message.
GradedTest OnlyFirst(const Checker& checker, std::string first, std::string time = kZeroTime);

}  // namespace hostile
