// One runner at a time on a contestant's files of a task: before a run or a build writes in a
// working directory it locks, in a file of the tool's own (never one in the working directory,
// where a contestant could have planted one), the tasks it will write there. Two runners on
// different tasks of one directory (run-jobs from GNU parallel) go side by side; a second
// runner on the same task is refused, told which process holds it. The kernel drops a lock
// when its process ends, however it ends. A lock is a POSIX record lock on one byte per task of
// a file per directory: one file serves every task, and the kernel names the holder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contest {

class WorkLocks {
 public:
  WorkLocks() = default;
  WorkLocks(WorkLocks&& other) noexcept : files_(std::move(other.files_)) { other.files_.clear(); }
  WorkLocks& operator=(WorkLocks&& other) noexcept {
    files_.swap(other.files_);
    return *this;
  }
  WorkLocks(const WorkLocks&) = delete;
  WorkLocks& operator=(const WorkLocks&) = delete;
  ~WorkLocks();

  // Locks task `task` (its place in verseny.dat), or every task when there is none, in each of
  // `work_dirs`, for as long as this object lives. Nothing, after saying on standard error as
  // `contest COMMAND: ...` which directory another runner holds and who it is, or why no lock
  // could be made.
  static std::optional<WorkLocks> Take(std::string_view command,
                                       const std::vector<std::string>& work_dirs,
                                       std::optional<std::size_t> task);

 private:
  std::vector<int> files_;
};

}  // namespace contest
