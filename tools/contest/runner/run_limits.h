// The limits of a run in the sandbox, one row each: the run.conf key that sets it and how its
// value reads, its default, what a compiler gets instead, and how the sandbox holds a run to
// it. The configuration reader, the sandbox and the build go through these rows, and a test
// holds the tables of docs/running.md to them: a new limit is a row here and a line there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace contest {

enum class Limit : std::size_t {
  kCpuTime,
  kWallClock,  // after the CPU time: the wall clock is a multiple of it
  kMemory,
  kOutput,
  kProcesses,
  kOpenFiles,
  kCoreDumps,
  kDisk,
};
inline constexpr std::size_t kLimitCount = 8;

// A value for every limit, in the units that `Units` names.
template <typename Units>
class LimitValues {
 public:
  std::uint64_t& operator[](Limit limit) { return values_[static_cast<std::size_t>(limit)]; }
  std::uint64_t operator[](Limit limit) const { return values_[static_cast<std::size_t>(limit)]; }

 private:
  std::array<std::uint64_t, kLimitCount> values_{};
};

// As run.conf sets them: the CPU time as a margin over the task's time limit in microseconds,
// the wall clock as a multiple of the CPU limit in millionths, sizes in bytes, counts.
using RunLimits = LimitValues<struct RunConfUnits>;
// As the sandbox holds a run to them: CPU seconds, wall-clock milliseconds, the memory in
// bytes, the output as the largest file any process may write in bytes, counts.
using SandboxLimits = LimitValues<struct SandboxUnits>;

// How a run.conf value reads (ReadLimitValue in run_config.h reads it).
enum class Reading {
  kSize,     // digits, optionally K, M or G: bytes
  kCount,    // a whole number from 1 to 100000
  kSeconds,  // a decimal of at most six places: microseconds
  kFactor,   // a decimal from 1, at most six places: millionths
};

// How the sandbox holds a run to a limit.
enum class Hold {
  kResource,   // the resource limit `resource` of every process in there
  kBoxGroup,   // the box's control group, all its processes together, else `resource`
  kWallClock,  // the runner kills the sandbox
  kBoxDisk,    // the box is a file system of this size where the runner may mount one
};

struct Resource {
  int id = 0;             // RLIMIT_*
  std::string_view name;  // "RLIMIT_CPU"
};

struct LimitRow {
  Limit limit;
  std::string_view name;   // as the table of limits in docs/running.md names it
  std::string_view key;    // in run.conf; empty for a limit that no key changes
  Reading reading;         // of the key's value, when there is a key
  std::uint64_t fallback;  // the default, in run.conf's units
  std::uint64_t compiler;  // what every compiler gets, in the sandbox's units
  // The sandbox's value of a program's run from run.conf's, the task's time limit and the
  // values of the rows before this one.
  std::uint64_t (*held)(std::uint64_t value, double time_limit_seconds,
                        const SandboxLimits& before);
  Hold hold;
  Resource resource;
};

// In the order of Limit.
const std::array<LimitRow, kLimitCount>& LimitRows();

// Every limit at its default.
RunLimits DefaultRunLimits();

// What the sandbox holds a program to for a task of this time limit.
SandboxLimits ProgramLimits(const RunLimits& limits, double time_limit_seconds);

// What the sandbox holds a compiler to, whatever run.conf says.
SandboxLimits CompilerLimits();

}  // namespace contest
