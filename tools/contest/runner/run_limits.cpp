/*
 * Turns the limits of run.conf into the numbers the sandbox holds a run to, by way of one constant
 * table. Each row carries a default, a compiler's value and a function that converts the run.conf
 * value into the sandbox's unit. ProgramLimits calls these functions from the first row to the
 * last and hands each the values worked out so far, since the wall clock is reckoned from the
 * finished CPU limit. The table therefore has to keep the order of Limit, which is checked at
 * compile time.
 */
#include "tools/contest/runner/run_limits.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

namespace contest {

namespace {

std::uint64_t AsSet(std::uint64_t value, double, const SandboxLimits&) {
  return value;
}

// The task's time limit and the margin, rounded up to whole seconds.
std::uint64_t SecondsOverTimeLimit(std::uint64_t margin_microseconds, double time_limit_seconds,
                                   const SandboxLimits&) {
  // The sum is taken before rounding, so a limit of 1.5 s and a margin of 250000 give 1.75 and
  // then 2. The floor of one matters when both are zero: a CPU limit of 0 would make the wall
  // clock 0 as well.
  const double seconds = time_limit_seconds + static_cast<double>(margin_microseconds) / 1e6;
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(seconds))));
}

// Works from the CPU limit in whole seconds that an earlier row has stored, not from the task's
// time limit: a factor of 1500000 and 2 CPU seconds give 1.5 * 2 * 1000 = 3000 ms.
std::uint64_t MillisecondsOfCpuLimit(std::uint64_t factor_millionths, double,
                                     const SandboxLimits& before) {
  const double factor = static_cast<double>(factor_millionths) / 1e6;
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(
      std::ceil(factor * static_cast<double>(before[Limit::kCpuTime]) * 1000)));
}

// One byte more than the output may have tells "over" from "at" the cap.
std::uint64_t OneByteOver(std::uint64_t bytes, double, const SandboxLimits&) {
  return bytes + 1;
}

// A compiler is trusted no more than a program, but needs more room.
constexpr std::array<LimitRow, kLimitCount> kRows = {{
    {.limit = Limit::kCpuTime,
     .name = "CPU time",
     .key = "time-margin",
     .reading = Reading::kSeconds,
     .fallback = 1000000,
     .compiler = 60,
     .held = SecondsOverTimeLimit,
     .hold = Hold::kBoxGroup,
     .resource = {RLIMIT_CPU, "RLIMIT_CPU"}},
    {.limit = Limit::kWallClock,
     .name = "wall clock",
     .key = "wall-factor",
     .reading = Reading::kFactor,
     .fallback = 3000000,
     .compiler = 120000,
     .held = MillisecondsOfCpuLimit,
     .hold = Hold::kWallClock,
     .resource = {}},
    {.limit = Limit::kMemory,
     .name = "memory",
     .key = "memory",
     .reading = Reading::kSize,
     .fallback = 256ull << 20,
     .compiler = 2ull << 30,
     .held = AsSet,
     .hold = Hold::kBoxGroup,
     .resource = {RLIMIT_AS, "RLIMIT_AS"}},
    {.limit = Limit::kOutput,
     .name = "output",
     .key = "output",
     .reading = Reading::kSize,
     .fallback = 64ull << 20,
     .compiler = 512ull << 20,  // as large as a program may be
     .held = OneByteOver,
     .hold = Hold::kResource,
     .resource = {RLIMIT_FSIZE, "RLIMIT_FSIZE"}},
    {.limit = Limit::kProcesses,
     .name = "processes",
     .key = "processes",
     .reading = Reading::kCount,
     .fallback = 32,  // of the sandbox's user, bubblewrap's own process included
     .compiler = 64,
     .held = AsSet,
     .hold = Hold::kBoxGroup,
     .resource = {RLIMIT_NPROC, "RLIMIT_NPROC"}},
    {.limit = Limit::kOpenFiles,
     .name = "open files",
     .key = "open-files",
     .reading = Reading::kCount,
     .fallback = 64,
     .compiler = 256,
     .held = AsSet,
     .hold = Hold::kResource,
     .resource = {RLIMIT_NOFILE, "RLIMIT_NOFILE"}},
    {.limit = Limit::kCoreDumps,
     .name = "core dumps",
     .key = "",
     .reading = Reading::kCount,
     .fallback = 0,
     .compiler = 0,
     .held = AsSet,
     .hold = Hold::kResource,
     .resource = {RLIMIT_CORE, "RLIMIT_CORE"}},
    {.limit = Limit::kDisk,
     .name = "disk",
     .key = "disk",
     .reading = Reading::kSize,
     .fallback = 128ull << 20,
     .compiler = 1ull << 30,  // the source, the compiler's files and a program of 512 MiB
     .held = AsSet,
     .hold = Hold::kBoxDisk,
     .resource = {}},
}};

// The array's size is fixed, so a row left out would leave a zeroed element at the end; its limit
// reads as kCpuTime, which fails here at index 7.
constexpr bool InLimitOrder() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (kRows[i].limit != static_cast<Limit>(i)) return false;
  }
  return true;
}
static_assert(InLimitOrder(), "a row for every limit, in the order of Limit");

}  // namespace

const std::array<LimitRow, kLimitCount>& LimitRows() {
  return kRows;
}

RunLimits DefaultRunLimits() {
  RunLimits limits;
  for (const LimitRow& row : kRows) limits[row.limit] = row.fallback;
  return limits;
}

SandboxLimits ProgramLimits(const RunLimits& limits, double time_limit_seconds) {
  SandboxLimits held;
  for (const LimitRow& row : kRows) {
    // `held` is passed while it is still being filled. Rows not yet reached read as 0 in it, so a
    // conversion may use only the limits of earlier rows.
    held[row.limit] = row.held(limits[row.limit], time_limit_seconds, held);
  }
  return held;
}

SandboxLimits CompilerLimits() {
  SandboxLimits held;
  // These values are in the sandbox's units already, so they skip the row's conversion: the output
  // cap gets no extra byte, and the wall clock is 120000 ms as it stands.
  for (const LimitRow& row : kRows) held[row.limit] = row.compiler;
  return held;
}

}  // namespace contest
