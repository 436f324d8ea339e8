// Many independent jobs on a fixed number of threads, with a progress bar for a person
// watching.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace contest {

// Runs job(i) for every i in 0..count-1 on `workers` threads (at least one), each index once.
// Draws a progress bar on standard error when, and only when, that is a terminal.
void RunParallel(std::size_t count, int workers, const std::function<void(std::size_t)>& job,
                 std::string_view label);

int DefaultWorkers();  // the number of cores

}  // namespace contest
