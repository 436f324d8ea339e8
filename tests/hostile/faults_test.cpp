// The fatal paths at the process level: a grade file that cannot be written whole, jury data
// that breaks its format or range, and a contest description that is missing or wrong. Each
// ends the run with its exact exit code and console line, writes no grade file and leaves an
// earlier one byte for byte as it was, with no temporary file left behind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checkers.h"
#include "contest.h"
#include "process.h"
#include "testlib/file_names.h"

namespace hostile {
namespace {

constexpr char kEarlierGrades[] = "an earlier grade file\r\n";

class FaultTest : public testing::TestWithParam<const Checker*> {
 protected:
  // A two-test contest with correct outputs and an earlier grade file in the working directory.
  void SetUp() override {
    const Checker& checker = *GetParam();
    program_ = SetUpContest(contest_, {&checker}, 2).front();
    SetUpWork(work_, checker, 2, checker.correct_output);
    WriteFile(Grade(), kEarlierGrades);
    before_ = Listing(work_);
  }

  fs::path Grade() const { return work_ / (GetParam()->Task() + ".grd"); }

  // The run ended without a trace in the working directory.
  void ExpectWorkUntouched() {
    EXPECT_EQ(Shown(ReadFile(Grade())), Shown(kEarlierGrades));
    EXPECT_EQ(Listing(work_), before_) << "a temporary or half-written file was left";
  }

  ScratchDirectory root_{"faults"};
  const fs::path contest_ = root_ / "contest";
  const fs::path work_ = root_ / "work";
  fs::path program_;
  std::set<std::string> before_;
};

// The file size limit fails the grade file's writes for every user, root included; the harness
// ignores SIGXFSZ, so the write returns EFBIG (27). At exactly the file's size it is written.
TEST_P(FaultTest, GradeFileThatCannotBeWrittenWholeLeavesTheEarlierOne) {
  const Checker& checker = *GetParam();
  const std::string grade =
      GradeFile(checker.questions, {AllCorrect(checker), AllCorrect(checker)});
  for (std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{grade.size() / 2},
                              std::uint64_t{grade.size() - 1}}) {
    SCOPED_TRACE("file size limit " + std::to_string(limit));
    RunOutcome outcome = RunProgram(program_, work_, {.file_size = limit});
    EXPECT_EQ(outcome.exit_code, 27);
    EXPECT_EQ(Shown(outcome.console),
              Shown(RunTimeErrorLine(27, "write " + checker.Task() + ".grd")));
    ExpectWorkUntouched();
  }
  RunOutcome outcome = RunProgram(program_, work_, {.file_size = grade.size()});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(Shown(ReadFile(Grade())), Shown(grade));
}

TEST_P(FaultTest, JuryDataFaultEndsTheRunAtItsPlace) {
  const Checker& checker = *GetParam();
  for (const JuryFault& fault : checker.jury_faults) {
    SCOPED_TRACE(fault.what);
    const fs::path file = contest_ / (checker.Task() + "." + fault.stem + "2");
    WriteFile(file, fault.bytes);
    RunOutcome outcome = RunProgram(program_, work_);
    EXPECT_EQ(outcome.exit_code, fault.exit_code);
    EXPECT_EQ(Shown(outcome.console),
              Shown(RunTimeErrorLine(fault.exit_code, file.string() + ":" + fault.position)));
    ExpectWorkUntouched();
    WriteFile(file, fault.stem == "be" ? checker.test_input : checker.test_answer);
  }
  // With the jury's files mended, the same working directory is graded in full.
  RunOutcome outcome = RunProgram(program_, work_);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(Shown(ReadFile(Grade())),
            Shown(GradeFile(checker.questions, {AllCorrect(checker), AllCorrect(checker)})));
}

TEST_P(FaultTest, MissingContestDescriptionEndsTheRunWithOne) {
  fs::remove(contest_ / "verseny.dat");
  RunOutcome outcome = RunProgram(program_, work_);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(Shown(outcome.console), Shown("verseny.dat file does not exist\r\n"));
  ExpectWorkUntouched();
}

TEST_P(FaultTest, MalformedContestDescriptionEndsTheRunAtItsPlace) {
  const Checker& checker = *GetParam();
  struct DescriptionFault {
    std::string bytes;
    int exit_code;
    std::string position;
  };
  const std::string name = checker.Task() + "\r\n";
  for (const DescriptionFault& fault : std::vector<DescriptionFault>{
           {"1\r\n" + name + "10\r\n2x\r\n1\r\n1 1\r\n", 106, "4:1"},
           {"1\r\n" + name + "1e39\r\n2\r\n1\r\n1 1\r\n", 205, "3:1"},
           {"1\r\n" + name + "10\r\n2\r\n1\r\n1 40000\r\n", 201, "6:3"},
       }) {
    SCOPED_TRACE(Shown(fault.bytes));
    WriteFile(contest_ / "verseny.dat", fault.bytes);
    RunOutcome outcome = RunProgram(program_, work_);
    EXPECT_EQ(outcome.exit_code, fault.exit_code);
    EXPECT_EQ(Shown(outcome.console),
              Shown(RunTimeErrorLine(fault.exit_code,
                                     (contest_ / "verseny.dat").string() + ":" + fault.position)));
    ExpectWorkUntouched();
  }
}

// Twenty tests are graded in full before test 21 meets the end of the tables: nothing of them
// may reach a grade file.
TEST_P(FaultTest, TwentyOneTestsEndTheRunAfterTwentyGradedOnes) {
  const Checker& checker = *GetParam();
  const std::string task = checker.Task();
  WriteFile(contest_ / "verseny.dat", "1\r\n" + task + "\r\n10\r\n21\r\n0\r\n");
  for (int t = 1; t <= 20; ++t) {
    const std::string test(1, testlib::TestCharacter(t));
    WriteFile(contest_ / (task + ".be" + test), checker.test_input);
    WriteFile(contest_ / (task + ".ki" + test), checker.test_answer);
    WriteFile(work_ / (task + ".st" + test), TimeRecord(0));
    WriteFile(work_ / (task + ".ki" + test), checker.correct_output);
  }
  before_ = Listing(work_);
  RunOutcome outcome = RunProgram(program_, work_);
  EXPECT_EQ(outcome.exit_code, 201);
  EXPECT_EQ(Shown(outcome.console), Shown(RunTimeErrorLine(201, "prepare test 21")));
  ExpectWorkUntouched();
}

INSTANTIATE_TEST_SUITE_P(Checkers, FaultTest, testing::ValuesIn(EveryChecker()), CheckerName);

}  // namespace
}  // namespace hostile
