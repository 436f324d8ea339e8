// The time record a run leaves for the checker, TASK.st<c>: eight bytes, little-endian, a
// 32-bit tick count (91 ticks are 5 seconds) and a 32-bit status. A negative status says how
// the run ended abnormally; the checker keeps it as the run time, and -1 there means "no time
// record", so no status is -1.
#pragma once

#include <cstdint>
#include <string>

#include "tools/contest/files/description.h"

namespace contest {

enum RunStatus : std::int32_t {
  kStatusNormal = 0,           // exit code 0, or stopped for time (then the ticks say so)
  kStatusMemoryLimit = -2,     // the memory limit was reached
  kStatusOutputLimit = -3,     // the output limit was reached
  kStatusSandboxFailure = -4,  // the runner could not run the program: not the contestant's
  kStatusExitCodeBase = -100,  // -100 - N: exit code N (1..255)
  kStatusSignalBase = -400,    // -400 - S: ended by signal S
};

std::int32_t ExitCodeStatus(int exit_code);
std::int32_t SignalStatus(int signal);

// How a run ended, in words for the standings and the console: "normal exit", "exit code 3",
// "signal 11 (Segmentation fault)", "memory limit", "output limit", "sandbox failure".
std::string StatusText(std::int32_t status);

// ceil(microseconds x 91 / 5 000 000), exactly, so that a recorded time is never below the
// measured one; at most INT32_MAX.
std::int32_t TicksOfMicroseconds(std::int64_t microseconds);

// The fewest ticks that the checker takes for a time-limit failure in this task.
std::int32_t TicksOverLimit(const TaskEntry& task);

// The words for a whole record of this task: "time limit" when the ticks are over it, else
// StatusText.
std::string RunText(std::int32_t ticks, std::int32_t status, const TaskEntry& task);

std::string TimeRecordBytes(std::int32_t ticks, std::int32_t status);
// The tick count and status of a record's eight bytes; false when `bytes` are not eight.
bool ParseTimeRecord(const std::string& bytes, std::int32_t& ticks, std::int32_t& status);

}  // namespace contest
