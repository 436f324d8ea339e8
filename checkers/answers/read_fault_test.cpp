// A read of the contestant's output that fails part way is the output's fault, told as the
// format message: never a verdict on the answers read before it, nor on the empty rest.
#include <gtest/gtest.h>

#include <string>

#include "checkers/answers/check.h"
#include "testlib/testlib.h"
#include "tests/support/failing_reads.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace answers {
namespace {

using namespace testlib;

using test_support::ReadFault;

class AnswersReadFault : public ::testing::Test {
 protected:
  // The text files, the I/O result and CurrentTest are globals that outlive the fixture. The
  // result is taken after the closes, so that nothing they leave pending reaches the next test.
  void TearDown() override {
    test_support::FailReads("", {});
    CloseText(TestInput);
    CloseText(TestAnswer);
    CloseText(ContestantOutput);
    TakeIoResult();
    CurrentTest = 0;
  }

  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = directory_ / name;
    test_support::WriteFile(path, bytes);
    return path;
  }

  void Open(TextFile& file, const std::string& path) {
    OpenRead(file, path, host::Trust::kContestant);
    ASSERT_EQ(TakeIoResult(), 0);
  }

  test_support::ScratchDirectory directory_{"answers"};
};

// Twenty answers, each right.
std::string Answers() {
  // Answers 1 to 9 take 4 bytes each and 10 to 20 take 5, 91 in all; the fault cases count on
  // these lengths.
  std::string answers;
  for (int n = 1; n <= 20; ++n) answers += "a" + std::to_string(n) + "\r\n";
  return answers;
}

struct FaultCase {
  const char* what;
  ReadFault fault;
  const char* message;
};

TEST_F(AnswersReadFault, FailedReadPartWayIsAFormatError) {
  // In pieces of 8 bytes the fourth read fails after 24 bytes, which is six whole answers; in
  // pieces of 1 byte the 26th read fails between the "a" and the "7" of the seventh. The last case
  // delivers 90 bytes and loses only the final line feed.
  const FaultCase cases[] = {
      {"no fault: read in pieces, every answer is right", {8, 0, 0}, "HELYES"},
      {"the first read fails", {8, 1, 100}, "HIBA: Output form\xE1tum hiba"},
      {"a read inside the answers fails", {8, 4, 100}, "HIBA: Output form\xE1tum hiba"},
      {"a read inside one answer fails", {1, 26, 5}, "HIBA: Output form\xE1tum hiba"},
      {"the read of the last answer's line end fails",
       {Answers().size() - 1, 2, 100},
       "HIBA: Output form\xE1tum hiba"},
  };
  const std::string input = Write("be", "first line\r\n20\r\n");
  const std::string answer = Write("ki", Answers());
  const std::string output = Write("out", Answers());
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(TestInput, input);
    Open(TestAnswer, answer);
    // Armed before the output is opened, so that even its first read falls under the fault.
    ASSERT_TRUE(test_support::FailReads(output, c.fault));
    Open(ContestantOutput, output);
    CurrentTest = 1;
    // A format error sets no points, so the point won in the first case would survive into the
    // next ones without this reset.
    Task.Points[1][1] = 0;
    Task.Messages[1][1] = Message();
    CheckTest();
    EXPECT_EQ(std::string(Task.Messages[1][1].View()), c.message);
    EXPECT_EQ(Task.Points[1][1], std::string(c.message) == "HELYES" ? 1 : 0);
    if (c.fault.failing_read != 0) {
      // An exact count: the checker must not read on after the failure.
      EXPECT_EQ(test_support::ReadsOfArmedFile(), c.fault.failing_read);
    } else {
      EXPECT_GT(test_support::ReadsOfArmedFile(), 1) << "the output was not read in pieces";
    }
    EXPECT_EQ(TakeIoResult(), 0) << "the read error was left pending";
  }
}

}  // namespace
}  // namespace answers
