// Grading under load: all eight checkers at once in one working directory, each of them
// several times over, and a batch of working directories graded by many processes at once.
// Every grade file and console must be byte for byte what a serial run gives, and no
// temporary file may remain.
#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "checkers.h"
#include "contest.h"
#include "process.h"
#include "testlib/file_names.h"

namespace hostile {
namespace {

// Several jobs may share one directory, and copies of a job also share its grade file.
struct Job {
  std::size_t checker;  // index into the contest's checkers and programs
  fs::path work;
};

// A run that timed out is kept as exit code -1, so it can't pass for a run that ended with 0.
struct Result {
  int exit_code = -1;
  std::string console;
  std::string grade;
};

// The same index picks the program and the checker, so `programs` must be in the order of
// AllCheckers(). When copies of a job run together, the grade is read while another copy may be
// replacing it, so a half-written grade file would show up as a difference.
Result RunJob(const std::vector<fs::path>& programs, const Job& job) {
  RunOutcome outcome = RunProgram(programs[job.checker], job.work);
  const Checker& checker = AllCheckers()[job.checker];
  return {outcome.timed_out ? -1 : outcome.exit_code, outcome.console,
          ReadFile(job.work / (checker.Task() + ".grd"))};
}

// Runs every job, `processes` at a time, in the given order of starting.
std::vector<Result> RunAtOnce(const std::vector<fs::path>& programs, const std::vector<Job>& jobs,
                              std::size_t processes) {
  // Sized before the threads start: a worker writes only the slots it claimed, so no lock is
  // needed and results[i] belongs to jobs[i] whatever the order of finishing.
  std::vector<Result> results(jobs.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (std::size_t w = 0; w < processes; ++w) {
    workers.emplace_back([&] {
      // The atomic increment hands out each index once. A worker stops at its first index past the
      // end, so 5 jobs and 2 workers leave `next` at 7.
      for (std::size_t i; (i = next++) < jobs.size();) results[i] = RunJob(programs, jobs[i]);
    });
  }
  for (std::thread& worker : workers) worker.join();
  return results;
}

// Without this, a grade left by an earlier run could pass for the one a later run failed to write.
// Copies of a job are no problem, as removing an absent file is not an error.
void RemoveGradeFiles(const std::vector<Job>& jobs) {
  for (const Job& job : jobs) fs::remove(job.work / (AllCheckers()[job.checker].Task() + ".grd"));
}

// Compares by position, so both result lists must be in the order of `jobs`.
void ExpectSameAsSerial(const std::vector<Job>& jobs, const std::vector<Result>& serial,
                        const std::vector<Result>& parallel) {
  ASSERT_EQ(serial.size(), parallel.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(AllCheckers()[jobs[i].checker].program + " in " + jobs[i].work.string());
    EXPECT_EQ(parallel[i].exit_code, serial[i].exit_code);
    EXPECT_EQ(Shown(parallel[i].console), Shown(serial[i].console));
    EXPECT_EQ(Shown(parallel[i].grade), Shown(serial[i].grade));
  }
}

// hardware_concurrency() may return 0 when the count is unknown; the floor of 16 covers that too.
// 4 hardware threads still give 16, 12 give 24.
std::size_t ManyProcesses() {
  return std::max<std::size_t>(16, 2 * std::thread::hardware_concurrency());
}

TEST(LoadTest, EveryCheckerAtOnceInOneWorkingDirectory) {
  constexpr int kCopies = 3;  // of each checker, on the same grade file
  ScratchDirectory root("load-one");
  const std::vector<const Checker*> checkers = EveryChecker();
  const std::vector<fs::path> programs = SetUpContest(root / "contest", checkers, 2);
  const fs::path work = root / "work";
  std::vector<Job> jobs;
  for (std::size_t c = 0; c < checkers.size(); ++c) {
    SetUpWork(work, *checkers[c], 2, checkers[c]->correct_output);
    // Test 1 keeps the correct output and test 2 gets a wrong one, so the two tests of a grade
    // file differ.
    WriteFile(work / (checkers[c]->Task() + ".ki2"), checkers[c]->wrong_outputs.front());
    jobs.push_back({c, work});
  }
  // Taken before the first run: the grade files are the only names that grading may add.
  std::set<std::string> files = Listing(work);
  for (const Checker* checker : checkers) files.insert(checker->Task() + ".grd");

  const std::vector<Result> serial = RunAtOnce(programs, jobs, 1);
  for (const Result& result : serial) ASSERT_EQ(result.exit_code, 0) << result.console;
  std::vector<Job> copies;
  std::vector<Result> expected;
  for (int copy = 0; copy < kCopies; ++copy) {
    // Jobs and serial results are repeated in step, so with eight checkers copies[10] and
    // expected[10] both belong to checker 2.
    copies.insert(copies.end(), jobs.begin(), jobs.end());
    expected.insert(expected.end(), serial.begin(), serial.end());
  }
  for (int round = 0; round < HOSTILE_LOAD_ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RemoveGradeFiles(jobs);
    // One worker for each job, so no copy has to wait for another to finish.
    ExpectSameAsSerial(copies, expected, RunAtOnce(programs, copies, copies.size()));
    EXPECT_EQ(Listing(work), files) << "a temporary file was left";
  }
}

TEST(LoadTest, BatchOfWorkingDirectoriesGradedByManyProcesses) {
  ScratchDirectory root("load-batch");
  const std::vector<const Checker*> checkers = EveryChecker();
  const std::vector<fs::path> programs = SetUpContest(root / "contest", checkers, 2);
  // Each contestant's tests draw a correct or wrong output, a missing output or time record,
  // or a run over the time limit; now and then the program itself is missing.
  std::mt19937 draw(20240601);
  std::vector<Job> jobs;
  std::vector<std::set<std::string>> files(HOSTILE_BATCH_DIRECTORIES);
  for (int d = 0; d < HOSTILE_BATCH_DIRECTORIES; ++d) {
    const fs::path work = root / ("contestant" + std::to_string(d));
    for (std::size_t c = 0; c < checkers.size(); ++c) {
      const Checker& checker = *checkers[c];
      SetUpWork(work, checker, 2, "");
      const std::string task = checker.Task();
      for (int t = 1; t <= 2; ++t) {
        const std::string test(1, testlib::TestCharacter(t));
        const std::size_t outputs = 1 + checker.wrong_outputs.size();
        // With two wrong outputs `outputs` is 3 and `pick` runs from 0 to 5: 0 is the correct
        // output, 1 and 2 the wrong ones, 3 removes the output, 4 removes the time record and 5
        // replaces it.
        const std::size_t pick = draw() % (outputs + 3);
        if (pick < outputs) {
          WriteFile(work / (task + ".ki" + test),
                    pick == 0 ? checker.correct_output : checker.wrong_outputs[pick - 1]);
        } else if (pick == outputs) {
          fs::remove(work / (task + ".ki" + test));
        } else if (pick == outputs + 1) {
          fs::remove(work / (task + ".st" + test));
        } else {
          WriteFile(work / (task + ".st" + test), TimeRecord(183));  // just over 10 seconds
        }
      }
      // A missing program must still be graded with exit code 0, as the serial run asserts for
      // every job.
      if (draw() % 16 == 0) fs::remove(work / (task + ".exe"));
      jobs.push_back({c, work});
    }
    // Listed only after the last checker's files are set up and thinned out, since all checkers
    // share the directory; a file removed above must not come back.
    files[d] = Listing(work);
    for (const Checker* checker : checkers) files[d].insert(checker->Task() + ".grd");
  }

  const std::vector<Result> serial = RunAtOnce(programs, jobs, 1);
  for (const Result& result : serial) ASSERT_EQ(result.exit_code, 0) << result.console;
  RemoveGradeFiles(jobs);
  std::vector<std::size_t> order(jobs.size());
  // Indices are shuffled instead of jobs, so that each serial result moves along with its job: an
  // order of 2, 0, 1 puts jobs[2] and serial[2] first.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), draw);
  std::vector<Job> shuffled;
  std::vector<Result> expected;
  for (std::size_t i : order) {
    shuffled.push_back(jobs[i]);
    expected.push_back(serial[i]);
  }
  ExpectSameAsSerial(shuffled, expected, RunAtOnce(programs, shuffled, ManyProcesses()));
  for (int d = 0; d < HOSTILE_BATCH_DIRECTORIES; ++d) {
    EXPECT_EQ(Listing(root / ("contestant" + std::to_string(d))), files[d])
        << "contestant " << d << ": a temporary file was left";
  }
  std::printf("%zu grade files compared, %zu processes at a time\n", jobs.size(), ManyProcesses());
}

}  // namespace
}  // namespace hostile
