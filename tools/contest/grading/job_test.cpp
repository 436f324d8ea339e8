#include "tools/contest/grading/job.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/file_size_limit.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::Exists;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;

TaskEntry RouteTask() {
  TaskEntry task;
  task.name = "ROUTE";
  task.key = "ROUTE";
  task.tests = 1;
  task.questions = 1;
  return task;
}

const std::string kNoChecker =
    "no checker for task ROUTE in the contest directory: " + DescribeProgram(InstalledProgram{});

// A job that cannot grade leaves the reason as its failure record, in place of any earlier
// grade file, and a later collection reads that reason back.
TEST(Job, TheFailureRecordHoldsTheReasonForLaterCollections) {
  TempDir work;
  WriteFile(work / "ROUTE.grd", "an earlier run's");
  TaskResult ran = RunJob(RouteTask(), InstalledProgram{}, work.Path());
  EXPECT_EQ(ran.not_graded, kNoChecker);
  EXPECT_FALSE(Exists(work / "ROUTE.grd"));
  EXPECT_EQ(ReadFile(work / "ROUTE.grd.failed"), kNoChecker + "\n");
  EXPECT_EQ(CollectResult(RouteTask(), work.Path()).not_graded, kNoChecker);
}

// A failure record that cannot be written whole is not left cut short, where a later
// collection would take its first bytes for the reason; the job says why it is missing.
TEST(Job, AFailureRecordNotWrittenWholeIsNotLeft) {
  TempDir work;
  TaskResult ran;
  {
    test_support::FileSizeLimit limit(10);
    ran = RunJob(RouteTask(), InstalledProgram{}, work.Path());
  }
  EXPECT_EQ(ran.not_graded, kNoChecker + " (the failure record " + (work / "ROUTE.grd.failed") +
                                " not written: " + std::strerror(EFBIG) + ")");
  EXPECT_FALSE(Exists(work / "ROUTE.grd.failed"));
  EXPECT_EQ(CollectResult(RouteTask(), work.Path()).not_graded, "no grade file");
}

}  // namespace
}  // namespace contest
