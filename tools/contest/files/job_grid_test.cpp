/*
 * Checks the numbering of JobGrid against a written-out table, then by a round trip through At and
 * JobOf over several shapes, and last for grids with an empty side.
 */
#include "tools/contest/files/job_grid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace contest {
namespace {

TEST(JobGrid, NumbersThePairsDirectoryByDirectory) {
  // With 3 tasks, job 4 is directory 4 / 3 = 1 and task 4 % 3 = 1.
  const JobGrid grid(2, 3);
  ASSERT_EQ(grid.Jobs(), 6u);
  const std::pair<std::size_t, std::size_t> expected[] = {{0, 0}, {0, 1}, {0, 2},
                                                          {1, 0}, {1, 1}, {1, 2}};
  for (std::size_t job = 0; job < grid.Jobs(); ++job) {
    EXPECT_EQ(grid.At(job).work_dir, expected[job].first) << "job " << job;
    EXPECT_EQ(grid.At(job).task, expected[job].second) << "job " << job;
  }
}

// Every pair has one job, and the job of a pair is the one whose pair it is.
TEST(JobGrid, EveryPairOnceAndBack) {
  // One row or one column would hide a mix-up of the two sides in some formulas; 7 by 3 shows it.
  const std::pair<std::size_t, std::size_t> shapes[] = {{1, 1}, {1, 8}, {5, 1}, {7, 3}};
  for (auto [work_dirs, tasks] : shapes) {
    SCOPED_TRACE(std::to_string(work_dirs) + " x " + std::to_string(tasks));
    const JobGrid grid(work_dirs, tasks);
    std::set<std::pair<std::size_t, std::size_t>> seen;
    for (std::size_t job = 0; job < grid.Jobs(); ++job) {
      const JobCell cell = grid.At(job);
      EXPECT_LT(cell.work_dir, work_dirs);
      EXPECT_LT(cell.task, tasks);
      EXPECT_EQ(grid.JobOf(cell), job);
      seen.insert({cell.work_dir, cell.task});
    }
    // The set drops duplicates, so a full count means that no two jobs share a pair.
    EXPECT_EQ(seen.size(), work_dirs * tasks);
  }
}

// At divides by the number of tasks, so with none it must not be called; a loop up to Jobs() never
// does.
TEST(JobGrid, NoTasksOrNoDirectoriesIsNoJob) {
  EXPECT_EQ(JobGrid(4, 0).Jobs(), 0u);
  EXPECT_EQ(JobGrid(0, 4).Jobs(), 0u);
}

}  // namespace
}  // namespace contest
