// The run record a run leaves for the jury beside the checker's time record: TASK.run<c>, how
// the program's run of test c ended, in lines a person reads with `cat`:
//
//     cpu-ms 12
//     wall-ms 40
//     peak-memory-kib 2304
//     end exit-code 0            (or: end signal 11)
//     limit none                 (or: cpu-time, wall-clock, memory, output)
//
// The checkers never read it; the time record stays what they read. A test whose program
// never ran (a sandbox failure, a missing test input) has no run record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/contest/files/description.h"
#include "tools/contest/runner/sandbox.h"

namespace contest {

struct TestRun;

struct RunRecord {
  // Which limit stopped the run, or judged it over: the time record cannot tell the CPU time
  // limit from the wall clock's.
  enum class Limit { kNone, kCpuTime, kWallClock, kMemory, kOutput };
  std::int64_t cpu_ms = 0;   // rounded up, as the ticks are
  std::int64_t wall_ms = 0;  // rounded up
  std::int64_t peak_memory_kib = 0;
  bool signalled = false;
  int exit_code = 0;  // when not signalled
  int signal = 0;     // when signalled
  Limit limit = Limit::kNone;

  bool operator==(const RunRecord&) const = default;
};

// TASK.run<c>.
std::string RunRecordName(const TaskEntry& task, int test);

// The record of a run the sandbox made, with the time record's ticks and status as the runner
// classified them; nothing when the sandbox itself failed.
std::optional<RunRecord> RecordOfRun(const SandboxOutcome& outcome, const TaskEntry& task,
                                     std::int32_t ticks, std::int32_t status);

std::string RunRecordText(const RunRecord& record);

// Empty when `text` is not a run record as RunRecordText writes it.
std::optional<RunRecord> ParseRunRecord(std::string_view text);

// Writes the run record of `run` into the working directory, created anew, when its program
// ran; false, saying why, when it cannot be written.
bool WriteRunRecord(const std::string& work_dir, const TaskEntry& task, const TestRun& run,
                    std::string& why);

// The record of test `test` in the working directory: a plain file, no link followed, that
// parses; empty otherwise.
std::optional<RunRecord> ReadRunRecord(const std::string& work_dir, const TaskEntry& task,
                                       int test);

// "cpu-time", "wall-clock", ... as the record writes them; also for the standings' exports.
std::string_view LimitWord(RunRecord::Limit limit);

}  // namespace contest
