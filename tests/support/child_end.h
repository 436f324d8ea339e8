// The end of a child process, waited for within a bound: when the rule that should have ended
// it breaks, the test fails instead of waiting on the process for ever.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace test_support {

// The wait status of `pid`, a child of this process, reaped here. Nothing when it is no child
// of this process, or when it has not ended within `bound`; it is then killed and reaped.
std::optional<int> WaitForEnd(pid_t pid,
                              std::chrono::milliseconds bound = std::chrono::seconds(10));

}  // namespace test_support
