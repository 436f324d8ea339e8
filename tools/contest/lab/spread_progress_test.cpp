#include "tools/contest/lab/spread_progress.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

TEST(SpreadProgress, CountsEachHostsJobsAndTheirFailures) {
  SpreadProgress progress({"lab1", "lab2"}, 5);
  progress.Given(1);
  progress.Started("lab1");
  progress.Started("lab1");
  progress.Started("lab2");
  EXPECT_EQ(progress.Board(),
            "lab1: 0 done, 2 running, 0 failed\nlab2: 0 done, 1 running, 0 failed\n"
            "1 of 5 jobs done\n");
  progress.Done("lab1");
  progress.Failed("lab1");  // the host died with its job
  progress.Started("lab2");
  progress.Done("lab2");
  progress.Done("lab2");
  progress.FailedBeforeStart("lab2");  // lab2 failed a job before it could say it started
  progress.Started(":");               // a host the list did not name is counted too
  EXPECT_EQ(progress.Board(),
            "lab1: 1 done, 0 running, 1 failed\nlab2: 2 done, 0 running, 1 failed\n"
            ":: 0 done, 1 running, 0 failed\n4 of 5 jobs done\n");
  EXPECT_EQ(progress.Summary(),
            "lab1: 1 job done, 1 failed\nlab2: 2 jobs done, 1 failed\n:: 0 jobs done, 0 failed\n");
}

}  // namespace
}  // namespace contest
