/*
 * Checks how verseny.dat is read into tasks, and holds the result against a real checker where the
 * two must agree. Each test writes its own file into a fresh temporary directory through ReadFrom
 * and then looks at the tasks or at the error. Two tests also run the "answers" checker on the
 * same file, through a link placed beside it, and compare its grade file or its run-time error
 * with what the reader reported. A change to the reading rules therefore has to match the checker
 * as well as the expected values here.
 */
#include "tools/contest/files/description.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/grading/checker_run.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::TempDir;
using fixtures::WriteFile;

// Writes the text as the directory's verseny.dat, replacing what the test wrote there before, and
// reads it back through the function under test.
ContestDescription ReadFrom(const TempDir& dir, std::string_view verseny) {
  WriteFile(dir / "verseny.dat", verseny);
  return ReadContestDescription(dir.Path());
}

TEST(ContestDescription, ReadsEveryEntryWithItsMatrix) {
  TempDir dir;
  ContestDescription description = ReadFrom(dir,
                                            "2\r\n"
                                            "route\r\n"
                                            "2.5\r\n"
                                            "3\r\n"
                                            "2\r\n"
                                            "1 2 3\r\n"
                                            "4 5 6\r\n"
                                            "ANSWERS\r\n"
                                            "10\r\n"
                                            "1\r\n"
                                            "1\r\n"
                                            "7\r\n");
  // The location is streamed only when the assertion fails, which is just when there is an error
  // to look into.
  ASSERT_FALSE(description.error) << description.error->location;
  EXPECT_EQ(description.directory, dir.Path() + "/");
  EXPECT_EQ(description.entry_count, 2);
  ASSERT_EQ(description.tasks.size(), 2u);
  const TaskEntry& route = description.tasks[0];
  EXPECT_EQ(route.name, "route");
  EXPECT_EQ(route.key, "ROUTE");
  EXPECT_DOUBLE_EQ(route.TimeLimitSeconds(), 2.5);
  EXPECT_EQ(route.tests, 3);
  EXPECT_EQ(route.questions, 2);
  // Questions and tests both count from 1, so [1][3] is the last number of the first row and
  // [2][1] the first of the second.
  EXPECT_EQ(route.max_points[1][3], 3);
  EXPECT_EQ(route.max_points[2][1], 4);
  // The whole matrix: 1 + 2 + 3 + 4 + 5 + 6 = 21.
  EXPECT_EQ(route.MaxTotal(), 21);
  EXPECT_EQ(description.tasks[1].MaxTotal(), 7);
  EXPECT_EQ(description.Find("Route"), &description.tasks[0]);
  // Find ignores case but trims nothing, so a trailing blank makes it another name.
  EXPECT_EQ(description.Find("ROUTE "), nullptr);
  EXPECT_EQ(TestFileName(route, ".be", 3), "route.be3");
}

// Lines ended by LF alone read as lines, and a row may run on into the next line.
TEST(ContestDescription, ReadsLfLinesAndRowsOverSeveralLines) {
  TempDir dir;
  // Two tests and one question: the row's two numbers stand on lines of their own and still sum to
  // 2.
  ContestDescription description = ReadFrom(dir, "1\nTASK\n5\n2\n1\n1\n1\n");
  ASSERT_FALSE(description.error) << description.error->location;
  ASSERT_EQ(description.tasks.size(), 1u);
  EXPECT_EQ(description.tasks[0].MaxTotal(), 2);
}

// A checker applies every entry of its name in turn: the later spelling, time limit and
// counts stand, and matrix elements only the earlier entry supplied are kept.
TEST(ContestDescription, MergesEntriesOfOneTaskAsACheckerAppliesThem) {
  TempDir dir;
  ContestDescription description = ReadFrom(dir,
                                            "3\r\n"
                                            "TASK\r\n5\r\n3\r\n1\r\n2 2 2\r\n"
                                            "OTHER\r\n5\r\n1\r\n1\r\n1\r\n"
                                            "Task\r\n7\r\n2\r\n1\r\n1 1\r\n");
  ASSERT_FALSE(description.error) << description.error->location;
  ASSERT_EQ(description.tasks.size(), 2u);
  const TaskEntry& task = description.tasks[0];
  // The first entry is spelled in capitals, equal to the key, so the third still applies and its
  // spelling takes over.
  EXPECT_EQ(task.name, "Task");
  EXPECT_DOUBLE_EQ(task.TimeLimitSeconds(), 7);
  EXPECT_EQ(task.tests, 2);
  EXPECT_EQ(task.max_points[1][1], 1);
  // The third entry has only two tests, so column 3 still holds the 2 that the first entry gave
  // it.
  EXPECT_EQ(task.max_points[1][3], 2);
  EXPECT_EQ(task.entry_numbers, (std::vector<int>{1, 3}));
}

// Once an entry spells the name with a small letter, a checker compares with that spelling, so
// a later entry whose name is upper-cased never applies; the real checker shows it in its grade
// file, which has the tests of the first entry.
TEST(ContestDescription, SkipsEntriesACheckerCannotMatchAnyMore) {
  TempDir dir;
  // "Answers" differs from its key "ANSWERS", so from then on both later entries are skipped, even
  // the one spelled in capitals. Their 2 and 3 tests would show in task.tests had they been
  // applied.
  ContestDescription description = ReadFrom(dir,
                                            "3\r\n"
                                            "Answers\r\n5\r\n1\r\n1\r\n1\r\n"
                                            "ANSWERS\r\n5\r\n2\r\n1\r\n1 1\r\n"
                                            "answers\r\n5\r\n3\r\n1\r\n1 1 1\r\n");
  ASSERT_FALSE(description.error) << description.error->location;
  ASSERT_EQ(description.tasks.size(), 1u);
  const TaskEntry& task = description.tasks[0];
  EXPECT_EQ(task.name, "Answers");
  EXPECT_EQ(task.tests, 1);
  EXPECT_EQ(task.entry_numbers, (std::vector<int>{1}));
  EXPECT_EQ(task.skipped_entry_numbers, (std::vector<int>{2, 3}));

  // The link gives the checker the task's name in capitals and stands in the directory that holds
  // this verseny.dat.
  std::filesystem::create_symlink(fixtures::CheckerPath("answers"), dir / "ANSWERS");
  TempDir work;
  ASSERT_TRUE(RunCheckerProgram(dir / "ANSWERS", work.Path()).Succeeded());
  // Five bytes are one number in three columns and the line end, so the first line holds a single
  // test's points.
  EXPECT_EQ(fixtures::ReadFile(work / "Answers.grd").substr(0, 5), "  0\r\n");
}

TEST(ContestDescription, EmptyListAndMissingFile) {
  TempDir dir;
  // A count of zero is a valid description with no tasks, not an error.
  ContestDescription empty = ReadFrom(dir, "0\r\n");
  EXPECT_FALSE(empty.error);
  EXPECT_TRUE(empty.tasks.empty());

  TempDir nothing;
  ContestDescription missing = ReadContestDescription(nothing.Path());
  ASSERT_TRUE(missing.error);
  // A file that cannot be opened has no line or column, so the location is "open " and the path.
  EXPECT_EQ(missing.error->code, 2);
  EXPECT_EQ(missing.error->location, "open " + nothing.Path() + "/verseny.dat");
}

// Each stops where a checker's run stops, with its error number and the token's place; the
// real checker, run on the same file, must say the same.
TEST(ContestDescription, ReportsWhereACheckerStops) {
  struct Case {
    const char* what;
    const char* verseny;
    int code;
    const char* location;     // after the directory
    const char* points_line;  // "ENTRY NAME TESTS QUESTION" when one was being read
  };
  const Case cases[] = {
      {"malformed time limit", "1\r\nTASK\r\n5s\r\n1\r\n1\r\n1\r\n", 106, "verseny.dat:3:1", ""},
      {"malformed matrix element", "1\r\nTASK\r\n5\r\n2\r\n1\r\n1 x\r\n", 106, "verseny.dat:6:3",
       "1 TASK 2 1"},
      {"count beyond 16 bits", "1\r\nTASK\r\n5\r\n40000\r\n0\r\n", 201, "verseny.dat:4:1", ""},
      {"question above 3", "1\r\nT\r\n5\r\n1\r\n4\r\n1\r\n1\r\n1\r\n1\r\n", 201, "verseny.dat:9:1",
       "1 T 1 4"},
      {"test above 20", "1\r\nT\r\n5\r\n21\r\n1\r\n1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n",
       201, "verseny.dat:6:41", "1 T 21 1"},
      {"time limit too large", "1\r\nT\r\n1e39\r\n1\r\n1\r\n1\r\n", 205, "verseny.dat:3:1", ""},
      {"error in a later entry", "2\r\nA\r\n5\r\n1\r\n1\r\n1\r\nB\r\n5\r\n1\r\n1\r\n-\r\n", 106,
       "verseny.dat:11:1", "2 B 1 1"},
      {"points line one number short", "2\r\nA\r\n5\r\n3\r\n2\r\n1 1 1\r\n1 1\r\nB\r\n5\r\n", 106,
       "verseny.dat:8:1", "1 A 3 2"},
  };
  for (const Case& c : cases) {
    // The assertions below end the whole test, not just one case, so the trace is what tells which
    // case failed.
    SCOPED_TRACE(c.what);
    TempDir dir;
    ContestDescription description = ReadFrom(dir, c.verseny);
    ASSERT_TRUE(description.error);
    EXPECT_EQ(description.error->code, c.code);
    EXPECT_EQ(description.error->location, dir.Path() + "/" + c.location);
    const auto& points = description.error->points_line;
    // An error outside a points line has no such details; the empty text stands for that, as in
    // the table.
    EXPECT_EQ(points
                  ? std::to_string(points->entry) + " " + points->entry_name + " " +
                        std::to_string(points->entry_tests) + " " + std::to_string(points->question)
                  : "",
              c.points_line);

    std::filesystem::create_symlink(fixtures::CheckerPath("answers"), dir / "ANSWERS");
    TempDir work;
    // The checker reports its stop on the console, from where the code and the place are taken.
    // The assertion that a stop was found must come before the comparisons, which dereference it.
    std::optional<RuntimeErrorLine> checker_stop =
        FindRuntimeError(RunCheckerProgram(dir / "ANSWERS", work.Path()).console);
    ASSERT_TRUE(checker_stop);
    EXPECT_EQ(checker_stop->code, description.error->code);
    EXPECT_EQ(checker_stop->location, description.error->location);
  }
}

}  // namespace
}  // namespace contest
