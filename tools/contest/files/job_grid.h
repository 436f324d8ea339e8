// The jobs of a command that works on every working directory in every task: one job per pair,
// numbered working directory by working directory, so that the jobs of one contestant are
// neighbours and the results come out in the order the directories were named.
#pragma once

#include <cstddef>

namespace contest {

// One pair of the grid, as indices into the command's working directories and tasks.
struct JobCell {
  std::size_t work_dir;
  std::size_t task;
};

class JobGrid {
 public:
  JobGrid(std::size_t work_dirs, std::size_t tasks) : work_dirs_(work_dirs), tasks_(tasks) {}

  std::size_t Jobs() const { return work_dirs_ * tasks_; }
  JobCell At(std::size_t job) const { return {job / tasks_, job % tasks_}; }
  std::size_t JobOf(JobCell cell) const { return cell.work_dir * tasks_ + cell.task; }

 private:
  std::size_t work_dirs_;
  std::size_t tasks_;
};

}  // namespace contest
