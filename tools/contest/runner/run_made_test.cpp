// The record of a run, test by test: which tests a later run keeps, and what a stale run says.
#include "tools/contest/runner/run_made.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::WriteFile;

// The answers task of three tests, and a working directory whose first two tests ran.
class TwoTestsRan {
 public:
  // Plays a run cut short after its second test. Begin stores a record with no test kept, then the
  // three result files of each test are written before Done, which digests them. Test 3 never gets
  // a Done.
  TwoTestsRan() {
    fs::create_directories(root_ / "contest");
    fs::create_directories(root_ / "work");
    fixtures::WriteAnswersContest(root_ / "contest", 3);
    description_ = ReadContestDescription(root_ / "contest/");
    EXPECT_FALSE(description_.error);
    WriteFile(work_ + "/ANSWERS.exe", "#!/bin/sh\n");
    std::string why;
    RunMade made(store_, Task(), description_.directory, Basis(), work_);
    EXPECT_TRUE(made.Begin({false, false, false}, why)) << why;
    for (int test : {1, 2}) {
      const std::string number = std::to_string(test);
      WriteFile(work_ + "/ANSWERS.ki" + number, "A\r\nB\r\n");
      WriteFile(work_ + "/ANSWERS.st" + number, fixtures::TimeRecord(1));
      WriteFile(work_ + "/ANSWERS.run" + number, "cpu-ms 1\n");
      EXPECT_TRUE(made.Done(test, why)) << why;
    }
  }

  const TaskEntry& Task() const { return description_.tasks[0]; }
  // The program is digested anew on each call, so a basis taken after a change to ANSWERS.exe
  // differs from the recorded one.
  MadeItems Basis() const { return RunBasis(Task(), DefaultRunLimits(), IoMode::kStandard, work_); }
  // A fresh RunMade reads the record back from the store as a later run would. Without Begin or
  // Done nothing is written, so State can afterwards be asked about the same record.
  std::vector<bool> Kept() const {
    RunMade made(store_, Task(), description_.directory, Basis(), work_);
    return {made.UpToDate(1), made.UpToDate(2), made.UpToDate(3)};
  }
  RunState State(const MadeItems& basis) const {
    return StateOfRun(store_, Task(), description_.directory, basis, work_);
  }
  const std::string& Contest() const { return description_.directory; }
  const std::string& Work() const { return work_; }

 private:
  // Declared first because work_ and store_ are built from its path, and members are initialised
  // in the order of their declaration.
  fixtures::TempDir root_;
  std::string work_ = root_ / "work";
  ContestDescription description_;
  RecordStore store_{root_ / "contest"};
};

TEST(RunMade, KeepsTheTestsThatEndedWhileTheirFilesAreAsTheyWere) {
  const TwoTestsRan ran;
  EXPECT_EQ(ran.Kept(), (std::vector<bool>{true, true, false}));
  // Tests 1 and 2 match, so the search for a reason gets as far as test 3, and that is the only
  // one given.
  const RunState state = ran.State(ran.Basis());
  EXPECT_EQ(state.kind, RunState::Kind::kStale);
  EXPECT_EQ(state.why, std::vector<std::string>{"test 3 was not run to its end"});
}

TEST(RunMade, AChangeMakesExactlyWhatDependsOnItStale) {
  struct Case {
    const char* name;
    std::function<void(const std::string& contest, const std::string& work)> change;
    std::vector<bool> kept;
    const char* why;
  };
  const Case cases[] = {
      {"a test input",
       [](const std::string& c, const std::string&) { WriteFile(c + "/ANSWERS.be2", "other\r\n"); },
       {true, false, false},
       "the jury's ANSWERS.be2 changed since the run"},
      {"an output",
       [](const std::string&, const std::string& w) {
         // One letter differs and the length stays at six bytes, so only the content gives the
         // change away.
         WriteFile(w + "/ANSWERS.ki1", "A\r\nC\r\n");
       },
       {false, true, false},
       "ANSWERS.ki1 changed since the run"},
      {"a run record gone",
       [](const std::string&, const std::string& w) { fs::remove(w + "/ANSWERS.run2"); },
       {true, false, false},
       "ANSWERS.run2 is gone since the run"},
      {"the program",
       [](const std::string&, const std::string& w) {
         // The program belongs to the basis, so tests 1 and 2 both lapse although their own files
         // are untouched.
         WriteFile(w + "/ANSWERS.exe", "#!/bin/sh\necho\n");
       },
       {false, false, false},
       "ANSWERS.exe changed since the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a directory of its own, so one change does not add to the next.
    const TwoTestsRan ran;
    c.change(ran.Contest(), ran.Work());
    EXPECT_EQ(ran.Kept(), c.kept);
    const RunState state = ran.State(ran.Basis());
    EXPECT_EQ(state.kind, RunState::Kind::kStale);
    ASSERT_FALSE(state.why.empty());
    // With the input of test 2 changed, test 3 is not kept either but goes unmentioned, because
    // StateOfRun stops at test 2.
    EXPECT_EQ(state.why.front(), c.why);
  }
  const TwoTestsRan ran;
  // Only the io line of the digested text differs here. The whole list is compared, which also
  // shows that a changed basis ends the search before the unfinished test 3 is reported.
  EXPECT_EQ(ran.State(RunBasis(ran.Task(), DefaultRunLimits(), IoMode::kFiles, ran.Work())).why,
            std::vector<std::string>{"the limits and io of ANSWERS in run.conf changed since "
                                     "the run"});
}

}  // namespace
}  // namespace contest
