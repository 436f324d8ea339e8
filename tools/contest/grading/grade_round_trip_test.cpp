// The harness's writer and the tool's reader of the grade file, in one process: what a checker
// writes is read back as it was recorded, and what it could write but never should is refused.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testlib/grade_file.h"
#include "testlib/messages.h"
#include "testlib/real6.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "testlib/time_text.h"
#include "tools/contest/grading/grade_sheet.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

struct Recorded {
  const char* what;
  int tests;
  int questions;
};

// The harness's tables for `recorded`, every cell different: a point where t + q is even, a
// message of its own (harness messages, none, 80 bytes, bytes above 0x7F), a run time of its
// own (none read, ticks, a runner's status).
void FillTables(const Recorded& recorded) {
  testlib::Task = testlib::TaskRecord();
  testlib::Task.TestCount = static_cast<std::int16_t>(recorded.tests);
  testlib::Task.QuestionCount = static_cast<std::int16_t>(recorded.questions);
  static const std::string longest(80, 'z');
  const std::string_view messages[] = {testlib::kCorrectMessage,
                                       testlib::kNoOutputMessage,
                                       "",
                                       testlib::kNoTestOutputMessage,
                                       "HIBA: A helyes eredm\x82ny 4 \x82s nem 5",
                                       longest};
  for (int t = 1; t <= recorded.tests; ++t) {
    for (int q = 1; q <= recorded.questions; ++q) {
      testlib::Task.Points[q][t] = static_cast<std::int16_t>((t + q) % 2 == 0 ? 1 : 0);
      testlib::Task.Messages[q][t] = messages[(t * 3 + q) % std::size(messages)];
    }
    testlib::Task.RunTimes[t] = t % 3 == 0   ? testlib::IntegerToReal6(-1)
                                : t % 3 == 1 ? testlib::RunTimeOfTicks(t * 17)
                                             : testlib::IntegerToReal6(-t);
  }
}

std::string TimeText(testlib::Real6 time) {
  testlib::TimeText text = testlib::RealText23(time);
  return std::string(text.data(), text.size());
}

// Writes the grade file of the tables in `dir` as a checker does, and reads it back as a job.
std::optional<GradeSheet> WriteAndRead(const fixtures::TempDir& dir, std::string& failure) {
  testlib::TaskName = std::string_view(dir / "TASK");
  testlib::WriteGradeFile();
  FileIdentity identity;
  return ReadGradeFile(dir / "TASK.grd", testlib::Task.TestCount, testlib::Task.QuestionCount,
                       ::geteuid(), failure, identity);
}

TEST(GradeFileRoundTrip, ReadsBackWhatTheHarnessWrote) {
  const Recorded cases[] = {
      {"three tests, two questions", 3, 2}, {"the largest: twenty tests, three questions", 20, 3},
      {"questions without tests", 0, 3},    {"tests without questions", 4, 0},
      {"no entry for the task", 0, 0},
  };
  for (const Recorded& recorded : cases) {
    SCOPED_TRACE(recorded.what);
    fixtures::TempDir dir("grade-round-trip");
    FillTables(recorded);
    std::string failure;
    std::optional<GradeSheet> sheet = WriteAndRead(dir, failure);
    ASSERT_TRUE(sheet) << failure;
    ASSERT_EQ(sheet->tests, recorded.tests);
    ASSERT_EQ(sheet->questions, recorded.questions);
    for (int t = 1; t <= recorded.tests; ++t) {
      for (int q = 1; q <= recorded.questions; ++q) {
        EXPECT_EQ(sheet->points[q][t], testlib::Task.Points[q][t]) << "test " << t << " q " << q;
        EXPECT_EQ(sheet->messages[q][t], testlib::Task.Messages[q][t].View())
            << "test " << t << " q " << q;
      }
      EXPECT_EQ(sheet->times[t], TimeText(testlib::Task.RunTimes[t])) << "test " << t;
    }
  }
}

// Points other than 0 and 1 are never a checker's, though the harness writes whatever it holds:
// the reader refuses them, naming the field as the writer laid it out.
TEST(GradeFileRoundTrip, RefusesPointsNoCheckerRecords) {
  struct Case {
    std::int16_t points;
    const char* failure;
  };
  const Case cases[] = {
      {2, "grade file not as written: points of test 2, question 1 are \"  2\", not 0 or 1"},
      {-5, "grade file not as written: points of test 2, question 1 are \" -5\", not 0 or 1"},
      {1234, "grade file not as written: points line of question 1 is not 3 fields of 3 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    fixtures::TempDir dir("grade-round-trip");
    FillTables({"three tests, one question", 3, 1});
    testlib::Task.Points[1][2] = c.points;
    std::string failure;
    EXPECT_FALSE(WriteAndRead(dir, failure));
    EXPECT_EQ(failure, c.failure);
  }
}

}  // namespace
}  // namespace contest
