// The benchmark's contests: one contest and working directory per large test, written so that
// the checker grades every question correct and so has to read all of its data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The large tests hold ten million boxes, route cities or quantities; the size factor shrinks
// them for the quick form.
inline constexpr std::int64_t kLargeCount = 10'000'000;

struct BenchTest {
  std::string name;     // the test's directory below the root, and its name in the table
  std::string checker;  // the built checker program that grades it
  std::string task;     // the task name it is installed under
  std::int64_t count;   // boxes, route cities, quantities or answers
  int questions;
  std::filesystem::path contest_dir;
  std::filesystem::path work_dir;
  // Every file the checker reads, for the floor to read the same bytes.
  std::vector<std::filesystem::path> read_files;
  // Those of them that hold nothing but integer tokens, whose sums the floor must get right.
  std::vector<std::filesystem::path> integer_files;
  std::string expected_grade;  // the grade file of a fully correct answer
};

// The tests below `root`, the large counts scaled by `size_factor` (ten at least).
std::vector<BenchTest> DescribeTests(const std::filesystem::path& root, double size_factor);

// One line for each of the read files: the sum of its integers read by the text reader, wrapped
// at 64 bits, or "-" for a file that is not among the integer files.
std::filesystem::path ReaderSumsFile(const BenchTest& test);

// Writes the test's files afresh and installs the checker of this build as a link named after
// the task in the contest directory. Throws when a file cannot be written.
void WriteTest(const BenchTest& test);

}  // namespace bench
