// Runs a checker program the way a grading host does: installed in a contest directory, started
// by its absolute path in a contestant's working directory, with the child's exit code,
// console, peak memory and wall time taken.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace hostile {

struct RunLimits {
  std::optional<std::uint64_t> file_size;  // RLIMIT_FSIZE in the child, in bytes
  std::chrono::seconds timeout{120};
  bool measure_memory = false;  // through a small intermediate process, which costs a start
};

struct RunOutcome {
  int exit_code = -1;  // 128 + signal number when a signal ended the child
  bool timed_out = false;
  std::string console;
  std::uint64_t peak_rss_bytes = 0;  // when measured
  double seconds = 0;
};

// Starts `program` with argv[0] = `program`, the working directory `work` and standard input
// from /dev/null, and waits for it (killing it and all it started at the timeout).
RunOutcome RunProgram(const std::filesystem::path& program, const std::filesystem::path& work,
                      const RunLimits& limits = {});

}  // namespace hostile
