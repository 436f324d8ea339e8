/*
 * Checks DiffOutputs on small files in a temporary directory: where the first difference lies, how
 * much of each file the windows hold, and how links and missing files are treated. The first two
 * tests go through the Diff helper, while the link test lays out its own directory.
 */
#include "tools/contest/standings/output_diff.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::TempDir;
using fixtures::WriteFile;

std::optional<OutputDiff> Diff(const std::string& contestant, const std::string& expected) {
  TempDir dir;
  WriteFile(dir / "out", contestant);
  WriteFile(dir / "expected", expected);
  return DiffOutputs(dir / "out", dir / "expected");
}

TEST(OutputDiff, FindsTheFirstDifferenceWithItsLineAndColumn) {
  struct Case {
    const char* name;
    std::string contestant;
    std::string expected;
    std::uint64_t offset;
    long line;
    long column;
    long first_line;
    std::size_t at;
  };
  const Case cases[] = {
      {"trailing blank", "A \r\nB\r\n", "A\r\nB\r\n", 1, 1, 2, 1, 1},
      {"no last line end", "A\r\nB", "A\r\nB\r\n", 4, 2, 2, 1, 4},
      {"second line", "A\r\nC\r\n", "A\r\nB\r\n", 3, 2, 1, 1, 3},
      {"LF for CR LF", "A\nB\n", "A\r\nB\r\n", 1, 1, 2, 1, 1},
      {"lone CR lines", "1\r2\r3\r4\rX", "1\r2\r3\r4\rY", 8, 5, 1, 3, 4},
      {"fourth LF line", "1\n2\n3\nX", "1\n2\n3\nY", 6, 4, 1, 2, 4},
      {"empty output", "", "12\r\n", 0, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<OutputDiff> diff = Diff(c.contestant, c.expected);
    ASSERT_TRUE(diff);
    EXPECT_EQ(diff->offset, c.offset);
    EXPECT_EQ(diff->line, c.line);
    EXPECT_EQ(diff->column, c.column);
    EXPECT_EQ(diff->first_line, c.first_line);
    EXPECT_EQ(diff->at, c.at);
    EXPECT_FALSE(diff->starts_in_line);
    EXPECT_EQ(diff->contestant.substr(0, diff->at), diff->expected.substr(0, diff->at));
    // Each text is far shorter than kDiffWindow, so both windows run to the end of their file.
    EXPECT_TRUE(diff->contestant_ends);
    EXPECT_TRUE(diff->expected_ends);
  }
  EXPECT_FALSE(Diff("A\r\nB\r\n", "A\r\nB\r\n"));
}

// However large the files, each window holds at most kDiffWindow bytes, from at most
// kDiffBefore bytes before the difference.
TEST(OutputDiff, KeepsTheWindowsBounded) {
  const std::string common(100000, 'x');
  std::optional<OutputDiff> diff =
      Diff(common + "A" + std::string(5000, 'a'), common + "B" + std::string(5000, 'b'));
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff->offset, 100000u);
  EXPECT_EQ(diff->column, 100001);
  EXPECT_EQ(diff->at, kDiffBefore);
  EXPECT_TRUE(diff->starts_in_line);
  EXPECT_EQ(diff->contestant.size(), kDiffWindow);
  EXPECT_EQ(diff->expected.size(), kDiffWindow);
  EXPECT_EQ(diff->contestant[diff->at], 'A');
  // After 256 shared bytes, 768 are left for each file's own, fewer than the 5001 that remain.
  EXPECT_FALSE(diff->contestant_ends);

  // Many short lines before it: the window starts at a line start two lines before.
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "line\n";
  diff = Diff(lines + "X\n", lines + "Y\n");
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff->line, 1001);
  EXPECT_EQ(diff->first_line, 999);
  EXPECT_EQ(diff->contestant.substr(0, diff->at), "line\nline\n");
  EXPECT_FALSE(diff->starts_in_line);
}

// A link in the contestant's place is not followed; the jury's may be a link.
TEST(OutputDiff, ReadsNoLinkOfTheContestants) {
  TempDir dir;
  WriteFile(dir / "expected", "12\r\n");
  // The content differs from `expected`, so following the link would give a difference; with equal
  // content the result would be empty either way.
  WriteFile(dir / "secret", "13\r\n");
  std::filesystem::create_symlink(dir / "secret", dir / "out");
  EXPECT_FALSE(DiffOutputs(dir / "out", dir / "expected"));
  std::filesystem::create_symlink(dir / "secret", dir / "jury");
  WriteFile(dir / "plain", "14\r\n");
  EXPECT_TRUE(DiffOutputs(dir / "plain", dir / "jury"));
  EXPECT_FALSE(DiffOutputs(dir / "missing", dir / "expected"));
}

}  // namespace
}  // namespace contest
