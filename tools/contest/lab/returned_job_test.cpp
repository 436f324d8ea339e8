/*
 * Plays both ends of a spread job on one machine. The fixture stages a task of two tests and one
 * attempt at it, and RunOnTheHost fills the attempt's back directory as a host would, manifest
 * last. The tests then take that directory through CheckReturned, PlaceReturned and
 * FinishedEarlier, in that order, and spoil a file, the manifest or the description of the sent
 * job to see what is refused and with which message.
 */
#include "tools/contest/lab/returned_job.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/files/record_store.h"
#include "tools/contest/lab/job_stage.h"
#include "tools/contest/runner/run_made.h"
#include "tools/contest/runner/time_record.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

using fixtures::NamesIn;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;

// The answers task of two tests staged for one contestant, and the host's part played here:
// its outputs, time records and manifest left in back/.
class ReturnedJob : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "contest");
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "stage");
    fixtures::WriteAnswersContest(root_ / "contest", 2);
    description_ = ReadContestDescription(root_ / "contest/");
    ASSERT_FALSE(description_.error);
    WriteFile(root_ / "work/ANSWERS.exe", "#!/bin/sh\necho A\n");
    std::string why;
    std::optional<StagedTask> staged =
        StageTask(description_.directory, Task(), root_ / "stage/task", why);
    ASSERT_TRUE(staged) << why;
    staged_ = *staged;
    std::optional<FileDigest> program =
        StageAttempt(staged_, Task(), root_ / "work", root_ / "stage/attempt", why);
    ASSERT_TRUE(program) << why;
    // The task pointer leads into description_.tasks, so description_ must not be read again or
    // changed while sent_ is in use. The digest and the inputs come from the staging itself, so
    // the manifest of RunOnTheHost matches them.
    sent_ = {&Task(),           root_ / "work",         *program,          staged_.inputs,
             IoMode::kStandard, description_.directory, DefaultRunLimits()};
    back_ = root_ / "stage/attempt/back";
  }

  const TaskEntry& Task() const { return description_.tasks[0]; }

  // What run-job --manifest leaves on the host after test 1 wrote an output and test 2 crashed.
  void RunOnTheHost() {
    // Two lines of three bytes, a letter, CR and LF, so the manifest lists 6 bytes for this file;
    // AnythingElseIsRefused counts on that number.
    WriteFile(back_ + "/ANSWERS.ki1", "A\r\nB\r\n");
    WriteFile(back_ + "/ANSWERS.st1", TimeRecordBytes(2, 0));
    WriteFile(back_ + "/ANSWERS.run1", "cpu-ms 3\nwall-ms 9\n");
    WriteFile(back_ + "/ANSWERS.st2", TimeRecordBytes(1, SignalStatus(11)));
    ContestantRun run;
    // The same ticks and statuses as in the time records above: 2 ticks and status 0 for test 1, 1
    // tick and death by signal 11 for test 2, which left no output file.
    run.tests = {{1, 2, 0, "", std::nullopt}, {2, 1, SignalStatus(11), "", std::nullopt}};
    std::string why;
    std::optional<JobManifest> record =
        ManifestOfRun(Task(), root_ / "stage/attempt/contest", back_, IoMode::kStandard, run, why);
    ASSERT_TRUE(record) << why;
    WriteFile(back_ + "/" + kManifestName, JobManifestBytes(*record));
  }

  TempDir root_;
  ContestDescription description_;
  StagedTask staged_;
  SentJob sent_;
  std::string back_;
};

// The jury's expected outputs and its checkers never leave its machine.
TEST_F(ReturnedJob, AJobTakesOnlyWhatTheRunReads) {
  WriteFile(root_ / "contest/run.conf", "memory = 64M\n");
  std::string why;
  std::optional<StagedTask> staged =
      StageTask(description_.directory, Task(), root_ / "stage/again", why);
  ASSERT_TRUE(staged) << why;
  EXPECT_EQ(NamesIn(staged->dir),
            (std::vector<std::string>{"ANSWERS.be1", "ANSWERS.be2", "run.conf", "verseny.dat"}));
  EXPECT_EQ(NamesIn(root_ / "stage/attempt/contest"),
            (std::vector<std::string>{"ANSWERS.be1", "ANSWERS.be2", "verseny.dat"}));
  // The program travels inside back/, because that directory is also the working directory of the
  // run on the host.
  EXPECT_EQ(NamesIn(back_), std::vector<std::string>{"ANSWERS.exe"});
  EXPECT_EQ(ReadFile(back_ + "/ANSWERS.exe"), "#!/bin/sh\necho A\n");
  EXPECT_EQ(ReadFile(staged->dir + "/ANSWERS.be1"), ReadFile(root_ / "contest/ANSWERS.be1"));
}

TEST_F(ReturnedJob, AProgramThatIsALinkIsNotSent) {
  ::unlink((root_ / "work/ANSWERS.exe").c_str());
  // The link leads to a real executable, so the refusal comes from its being a link and not from a
  // missing file.
  fs::create_symlink("/bin/true", root_ / "work/ANSWERS.exe");
  std::string why;
  EXPECT_FALSE(StageAttempt(staged_, Task(), root_ / "work", root_ / "stage/linked", why));
  EXPECT_FALSE(why.empty());
}

TEST_F(ReturnedJob, FilesAsTheManifestSaysAreTaken) {
  RunOnTheHost();
  // A file the manifest does not list, left by an earlier attempt, is not taken.
  WriteFile(back_ + "/ANSWERS.ki2", "stale\r\n");
  std::string why;
  std::optional<JobManifest> record = CheckReturned(sent_, back_, why);
  ASSERT_TRUE(record) << why;
  EXPECT_EQ(record->files.size(), 4u);
}

TEST_F(ReturnedJob, AnythingElseIsRefused) {
  struct Case {
    const char* what;
    void (*spoil)(const std::string& back);
    std::string why;
  };
  // The first two cases part the check by size from the check by digest: A, CR, LF is 3 bytes
  // against the 6 listed, while the changed output keeps 6 bytes and differs in one letter, so its
  // size gives nothing away.
  const Case cases[] = {
      {"cut short", [](const std::string& back) { WriteFile(back + "/ANSWERS.ki1", "A\r\n"); },
       "ANSWERS.ki1 has 3 bytes, where 6 are listed"},
      {"changed", [](const std::string& back) { WriteFile(back + "/ANSWERS.ki1", "A\r\nC\r\n"); },
       "ANSWERS.ki1 is not the file listed (its SHA-256 differs)"},
      {"missing", [](const std::string& back) { ::unlink((back + "/ANSWERS.st2").c_str()); },
       "/ANSWERS.st2: No such file or directory"},
      {"no manifest",
       [](const std::string& back) { ::unlink((back + "/" + kManifestName).c_str()); },
       "/run.manifest: No such file or directory"},
      {"manifest cut short",
       [](const std::string& back) {
         const std::string bytes = ReadFile(back + "/" + kManifestName);
         WriteFile(back + "/" + kManifestName, bytes.substr(0, bytes.size() - 7));
       },
       "/run.manifest: it is cut short (no end line)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes the whole set afresh, so that the damage done by one case does not reach the next.
    RunOnTheHost();
    c.spoil(back_);
    std::string why;
    EXPECT_FALSE(CheckReturned(sent_, back_, why));
    // The length is compared first because the subtraction would wrap round on a shorter message,
    // and compare would then throw for a position past the end.
    EXPECT_TRUE(why.size() >= c.why.size() &&
                why.compare(why.size() - c.why.size(), c.why.size(), c.why) == 0)
        << why;
  }
}

TEST_F(ReturnedJob, AManifestOfAnotherJobIsRefused) {
  RunOnTheHost();
  struct Case {
    void (*change)(SentJob& job);
    std::string why;
  };
  // Flipping the lowest bit of one byte gives a value sure to differ, whatever it was. The
  // returned files stay intact here; what changes is the job they are held against.
  const Case cases[] = {
      {[](SentJob& job) { job.program.sha256[0] ^= 1; }, "it ran another ANSWERS.exe"},
      {[](SentJob& job) { job.inputs[0] ^= 1; }, "it ran on other test inputs or another run.conf"},
      {[](SentJob& job) { job.io = IoMode::kFiles; },
       "it read and wrote another way (--io, or run.conf's io)"},
  };
  for (const Case& c : cases) {
    SentJob other = sent_;
    c.change(other);
    std::string why;
    EXPECT_FALSE(CheckReturned(other, back_, why));
    EXPECT_EQ(why, c.why);
  }
}

TEST_F(ReturnedJob, PlacedFilesReplaceTheTasksEarlierOnesWhole) {
  RunOnTheHost();
  // Test 2 has neither an output nor a run record in the new manifest, so these two must vanish:
  // left behind, they would pass for results of the new run.
  WriteFile(root_ / "work/ANSWERS.ki2", "an earlier run's output\r\n");
  WriteFile(root_ / "work/ANSWERS.run2", "an earlier run's record\n");
  WriteFile(root_ / "work/notes.txt", "the contestant's own");
  WriteFile(root_ / "elsewhere", "not to be written through");
  // A link under a name the manifest lists. Placing must replace the link itself; writing through
  // it would change the file it leads to, outside the working directory.
  fs::create_symlink(root_ / "elsewhere", root_ / "work/ANSWERS.st1");
  std::string why;
  std::optional<JobManifest> record = CheckReturned(sent_, back_, why);
  ASSERT_TRUE(record) << why;
  record->host = "lab2";
  // A run made here before: its record vouches for the files it saw, which go now, and the
  // record of the host's run takes its place.
  const RecordStore store(description_.directory);
  const MadeRecord earlier{RecordedWorkDir(root_ / "work"), {}, {}, "made here"};
  ASSERT_TRUE(store.Write(root_ / "work", RunMadeName(Task()), earlier, why));
  ASSERT_TRUE(PlaceReturned(sent_, *record, back_, why)) << why;
  // That the old record is gone does not yet show that a new one was kept, so the state of the run
  // is asked for as well, with the limits and mode the job was sent with.
  EXPECT_NE(store.Read(root_ / "work", RunMadeName(Task())), earlier);
  const MadeItems basis = RunBasis(Task(), DefaultRunLimits(), IoMode::kStandard, root_ / "work");
  EXPECT_EQ(StateOfRun(store, Task(), description_.directory, basis, root_ / "work").kind,
            RunState::Kind::kUpToDate);
  EXPECT_EQ(NamesIn(root_ / "work"),
            (std::vector<std::string>{"ANSWERS.exe", "ANSWERS.ki1", "ANSWERS.manifest",
                                      "ANSWERS.run1", "ANSWERS.st1", "ANSWERS.st2", "notes.txt"}));
  EXPECT_EQ(ReadFile(root_ / "work/ANSWERS.ki1"), "A\r\nB\r\n");
  EXPECT_EQ(ReadFile(root_ / "work/ANSWERS.st2"), TimeRecordBytes(1, SignalStatus(11)));
  EXPECT_FALSE(fs::is_symlink(root_ / "work/ANSWERS.st1"));
  EXPECT_EQ(ReadFile(root_ / "elsewhere"), "not to be written through");
  EXPECT_EQ(ReadFile(root_ / "work/notes.txt"), "the contestant's own");
  EXPECT_EQ(VerifiedRunHost(Task(), root_ / "work"), "lab2");
  EXPECT_EQ(ReadFile(root_ / "work/ANSWERS.run1"), "cpu-ms 3\nwall-ms 9\n");
  std::optional<JobManifest> kept = ReadJobManifest(root_ / "work/ANSWERS.manifest", why);
  ASSERT_TRUE(kept) << why;
  EXPECT_EQ(*kept, *record);
}

TEST_F(ReturnedJob, AFinishedJobIsKnownAgainUntilItsProgramOrFilesChange) {
  RunOnTheHost();
  std::string why;
  std::optional<JobManifest> record = CheckReturned(sent_, back_, why);
  ASSERT_TRUE(record) << why;
  EXPECT_FALSE(FinishedEarlier(sent_));
  record->host = "lab2";
  ASSERT_TRUE(PlaceReturned(sent_, *record, back_, why)) << why;
  EXPECT_TRUE(FinishedEarlier(sent_));
  SentJob rebuilt = sent_;
  rebuilt.program.sha256[0] ^= 1;
  EXPECT_FALSE(FinishedEarlier(rebuilt));
  // An output for test 2, which the manifest does not list: one extra file is enough to make the
  // job unfinished. Taking it away again restores the answer, so it is worked out from the files
  // at each call.
  WriteFile(root_ / "work/ANSWERS.ki2", "planted\r\n");
  EXPECT_FALSE(FinishedEarlier(sent_));
  fs::remove(root_ / "work/ANSWERS.ki2");
  EXPECT_TRUE(FinishedEarlier(sent_));
  // The manifest in the working directory is the contestant's to rewrite; the record is not.
  std::string why_not;
  ASSERT_TRUE(
      RecordStore(description_.directory).Remove(root_ / "work", RunMadeName(Task()), why_not));
  EXPECT_FALSE(FinishedEarlier(sent_));
}

}  // namespace
}  // namespace contest
