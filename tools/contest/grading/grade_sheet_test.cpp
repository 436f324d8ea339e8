/*
 * Tests ParseGradeSheet on bytes held in memory, without any file. One well-formed sample of three
 * tests and two questions is read and its values checked, and the smallest possible file is
 * accepted. A table of altered files, each departing from the layout in its own way, must then be
 * refused with a reason.
 */
#include "tools/contest/grading/grade_sheet.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

// Three tests, two questions, as a checker writes it.
constexpr std::string_view kGradeFile =
    "  1  0  1\r\n"
    "  0  1  0\r\n"
    " 1.1 HELYES\r\n"
    " 1.2 HIBA: A helyes eredm\x82ny 4 \x82s nem 5\r\n"
    " 2.1 HIBA: Nincs output \xE1llom\xE1ny\r\n"
    " 2.2 \r\n"
    " 3.1 HELYES\r\n"
    " 3.2 HELYES\r\n"
    " 5.00000000000000E+0000 -1.00000000000000E+0000  0.00000000000000E+0000 \r\n";

TEST(GradeSheet, ReadsPointsMessagesAndTimes) {
  std::string error;
  std::optional<GradeSheet> sheet = ParseGradeSheet(kGradeFile, 3, 2, error);
  ASSERT_TRUE(sheet) << error;
  EXPECT_EQ(sheet->points[1][1], 1);
  EXPECT_EQ(sheet->points[1][2], 0);
  EXPECT_EQ(sheet->points[2][2], 1);
  // The question comes first and the test second, so this is the third field of the second line.
  EXPECT_EQ(sheet->points[2][3], 0);
  // Taken from the line that starts " 1.2", where the test is written first.
  EXPECT_EQ(sheet->messages[2][1], "HIBA: A helyes eredm\x82ny 4 \x82s nem 5");
  EXPECT_EQ(sheet->messages[1][2], "HIBA: Nincs output \xE1llom\xE1ny");
  EXPECT_EQ(sheet->messages[2][2], "");
  EXPECT_EQ(sheet->times[2], "-1.00000000000000E+0000");
  EXPECT_DOUBLE_EQ(TimeTextSeconds(sheet->times[1]), 5.0);
  EXPECT_DOUBLE_EQ(TimeTextSeconds(sheet->times[2]), -1.0);
}

TEST(GradeSheet, TaskWithoutTestsIsOneLineEnd) {
  std::string error;
  // With no questions there are no points or message lines, and the run times line that remains
  // holds no times.
  std::optional<GradeSheet> sheet = ParseGradeSheet("\r\n", 0, 0, error);
  ASSERT_TRUE(sheet) << error;
  EXPECT_EQ(sheet->tests, 0);
  EXPECT_EQ(sheet->questions, 0);
}

// A file that is not what the task's checker writes is refused, never read as zero points.
TEST(GradeSheet, RefusesWhatLeavesTheLayout) {
  struct Case {
    const char* what;
    std::string bytes;
    int tests;
    int questions;
  };
  const std::string good(kGradeFile);
  // With two tests the first line should have 6 bytes, not 9. With one question the second points
  // line stands where message 1.1 is due. The cut time text is padded with a blank to the full 24
  // bytes, so its form is what fails, not the line's length. The same holds for the case without a
  // blank after the time, where a digit fills the separator's place.
  const Case cases[] = {
      {"empty file", "", 3, 2},
      {"counts of another entry", good, 2, 2},
      {"one question fewer", good, 3, 1},
      {"LF line ends", "  1\n 1.1 HELYES\n 5.00000000000000E+0000 \n", 1, 1},
      {"points not a number", "  x\r\n 1.1 HELYES\r\n 5.00000000000000E+0000 \r\n", 1, 1},
      {"points field of blanks", "   \r\n 1.1 HELYES\r\n 5.00000000000000E+0000 \r\n", 1, 1},
      {"two points", "  2\r\n 1.1 HELYES\r\n 5.00000000000000E+0000 \r\n", 1, 1},
      {"999 points", "999\r\n 1.1 HELYES\r\n 5.00000000000000E+0000 \r\n", 1, 1},
      {"negative points", " -1\r\n 1.1 HELYES\r\n 5.00000000000000E+0000 \r\n", 1, 1},
      {"points with a leading zero", " 01\r\n 1.1 HELYES\r\n 5.00000000000000E+0000 \r\n", 1, 1},
      {"message of another test", "  1\r\n 2.1 HELYES\r\n 5.00000000000000E+0000 \r\n", 1, 1},
      {"time text cut", "  1\r\n 1.1 HELYES\r\n 5.0000000000000E+0000  \r\n", 1, 1},
      {"no blank after the time", "  1\r\n 1.1 HELYES\r\n 5.00000000000000E+00000\r\n", 1, 1},
      {"bytes after the times", good + "  1\r\n", 3, 2},
      {"last line end missing", good.substr(0, good.size() - 2), 3, 2},
      {"more than 20 tests", "\r\n", 21, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each case, so a reason left by an earlier one cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(ParseGradeSheet(c.bytes, c.tests, c.questions, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace contest
