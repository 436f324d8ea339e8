// The first process of every box, between bubblewrap and the program: it starts the program
// under the system call filter, reaps whatever is orphaned in the box, and when the program
// ends reports how, exactly as the kernel told it, on a descriptor to the runner. bubblewrap
// would report an exit code of 137 and a kill by signal 9 alike (as 128 + the signal).
//
//   contest-box-init STATUS_FD FILTER_FD -- PROGRAM [ARGUMENT...]
//
// It runs as the box's first process and user; the filter (read from FILTER_FD) holds the
// program and all it starts, not this process, which starts the program before loading it.
// The report is one line, "exited N" or "signalled N".
#pragma once

#include <optional>
#include <string_view>

namespace contest {

inline constexpr const char* kBoxInitName = "contest-box-init";

struct ProgramEnd {
  bool signalled = false;
  int value = 0;  // the exit code or the signal
};

// The report's line read back; empty when there is none (the box was killed before the program
// ended) or it is not one.
std::optional<ProgramEnd> ParseProgramEnd(std::string_view report);

}  // namespace contest
