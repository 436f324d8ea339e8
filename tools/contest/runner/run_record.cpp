/*
 * Turns the outcome of a sandboxed run into a short text record and reads such a record back.
 * RecordOfRun settles how the program ended and which limit applies; WriteRunRecord stores the
 * text in the working directory, and ReadRunRecord fetches and parses it. One table of fields
 * drives both directions, so its order is the order of the lines. The parser is strict: each line
 * must be there, in its place, with nothing after the last.
 */
#include "tools/contest/runner/run_record.h"

#include <csignal>
#include <limits>

#include "tools/contest/files/decimal.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_read.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/runner/contestant_run.h"
#include "tools/contest/runner/time_record.h"

namespace contest {

namespace {

// A record is a few short lines; anything longer is not one.
constexpr std::size_t kRecordCap = 512;

// LimitWord and the reader of the limit line both search this table. A limit without a word here
// would be written with an empty value, which the parser then refuses.
constexpr std::pair<RunRecord::Limit, std::string_view> kLimitWords[] = {
    {RunRecord::Limit::kNone, "none"},
    {RunRecord::Limit::kCpuTime, "cpu-time"},
    {RunRecord::Limit::kWallClock, "wall-clock"},
    {RunRecord::Limit::kMemory, "memory"},
    {RunRecord::Limit::kOutput, "output"},
};

// Rounds up: 1 gives 1, 12000 gives 12 and 12001 gives 13, so a run that used any time at all does
// not show as 0.
std::int64_t MillisecondsUp(std::int64_t microseconds) {
  return microseconds <= 0 ? 0 : (microseconds + 999) / 1000;
}

// A number as the record writes one: no leading zero.
bool ReadNumber(std::string_view text, std::int64_t& value) {
  // Without this, "012" and "12" would both read as 12; a lone "0" passes.
  if (text.size() > 1 && text[0] == '0') return false;
  const std::optional<std::uint64_t> number = ParseDecimal(text);
  if (!number || *number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return false;
  }
  value = static_cast<std::int64_t>(*number);
  return true;
}

// Both bounds are included, and `value` is left as it was when the text is refused.
bool ReadSmall(std::string_view text, int& value, int low, int high) {
  std::int64_t number = 0;
  if (!ReadNumber(text, number) || number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

// One line of the record: its key, and how its value is written and read. Both directions
// use this table alone, so the writer and the reader cannot drift apart.
struct Field {
  std::string_view key;
  std::string (*write)(const RunRecord&);
  bool (*read)(std::string_view, RunRecord&);
};

const Field kFields[] = {
    {"cpu-ms", [](const RunRecord& r) { return std::to_string(r.cpu_ms); },
     [](std::string_view v, RunRecord& r) { return ReadNumber(v, r.cpu_ms); }},
    {"wall-ms", [](const RunRecord& r) { return std::to_string(r.wall_ms); },
     [](std::string_view v, RunRecord& r) { return ReadNumber(v, r.wall_ms); }},
    {"peak-memory-kib", [](const RunRecord& r) { return std::to_string(r.peak_memory_kib); },
     [](std::string_view v, RunRecord& r) { return ReadNumber(v, r.peak_memory_kib); }},
    {"end",
     [](const RunRecord& r) {
       return r.signalled ? "signal " + std::to_string(r.signal)
                          : "exit-code " + std::to_string(r.exit_code);
     },
     [](std::string_view v, RunRecord& r) {
       constexpr std::string_view kSignal = "signal ";
       constexpr std::string_view kExit = "exit-code ";
       // A value with neither prefix goes on to the exit-code test and fails there. One shorter
       // than the prefix just compares unequal, since substr stops at the end of the text.
       r.signalled = v.substr(0, kSignal.size()) == kSignal;
       if (r.signalled) return ReadSmall(v.substr(kSignal.size()), r.signal, 1, 64);
       return v.substr(0, kExit.size()) == kExit &&
              ReadSmall(v.substr(kExit.size()), r.exit_code, 0, 255);
     }},
    {"limit", [](const RunRecord& r) { return std::string(LimitWord(r.limit)); },
     [](std::string_view v, RunRecord& r) {
       for (const auto& [limit, word] : kLimitWords) {
         if (v == word) {
           r.limit = limit;
           return true;
         }
       }
       return false;
     }},
};

}  // namespace

std::string_view LimitWord(RunRecord::Limit limit) {
  for (const auto& [each, word] : kLimitWords) {
    if (each == limit) return word;
  }
  return {};
}

std::string RunRecordName(const TaskEntry& task, int test) {
  return TestFileName(task, ".run", test);
}

std::optional<RunRecord> RecordOfRun(const SandboxOutcome& outcome, const TaskEntry& task,
                                     std::int32_t ticks, std::int32_t status) {
  if (outcome.end == SandboxOutcome::End::kFailed) return std::nullopt;
  RunRecord record;
  record.cpu_ms = MillisecondsUp(outcome.cpu_microseconds);
  record.wall_ms = MillisecondsUp(outcome.wall_microseconds);
  record.peak_memory_kib = outcome.peak_memory_kib;
  // At the wall clock the runner kills the program.
  const bool killed = outcome.end == SandboxOutcome::End::kWallClock;
  record.signalled = killed || outcome.end == SandboxOutcome::End::kSignalled;
  // For the wall clock the signal is filled in here, not taken from the outcome. Whichever of
  // signal and exit_code does not apply stays 0, as ParseRunRecord leaves it, so that a record
  // read back compares equal.
  record.signal = killed ? SIGKILL : record.signalled ? outcome.signal : 0;
  record.exit_code = outcome.end == SandboxOutcome::End::kExited ? outcome.exit_code : 0;
  // The order decides: a run killed at the wall clock is recorded as that, whatever its ticks or
  // status say. CPU time is judged from the ticks and only under kStatusNormal; a status that fits
  // no branch leaves kNone.
  if (killed) {
    record.limit = RunRecord::Limit::kWallClock;
  } else if (status == kStatusNormal && ticks >= TicksOverLimit(task)) {
    record.limit = RunRecord::Limit::kCpuTime;
  } else if (status == kStatusMemoryLimit) {
    record.limit = RunRecord::Limit::kMemory;
  } else if (status == kStatusOutputLimit) {
    record.limit = RunRecord::Limit::kOutput;
  }
  return record;
}

std::string RunRecordText(const RunRecord& record) {
  std::string text;
  for (const Field& field : kFields) {
    text.append(field.key).append(" ").append(field.write(record)).append("\n");
  }
  return text;
}

std::optional<RunRecord> ParseRunRecord(std::string_view text) {
  RunRecord record;
  for (const Field& field : kFields) {
    const std::size_t end = text.find('\n');
    // The newline is part of the line, so a text cut off just before its last one is refused.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // The length is checked first so that there is a character after the key to look at. In
    // "cpu-ms 12" the key takes 6 characters, the space is at index 6 and the value starts at 7.
    if (line.size() <= field.key.size() || line.substr(0, field.key.size()) != field.key ||
        line[field.key.size()] != ' ' || !field.read(line.substr(field.key.size() + 1), record)) {
      return std::nullopt;
    }
  }
  // Even a blank line after the limit line makes the text no record.
  if (!text.empty()) return std::nullopt;
  return record;
}

bool WriteRunRecord(const std::string& work_dir, const TaskEntry& task, const TestRun& run,
                    std::string& why) {
  // True also when there is nothing to record, here and below, so a true result does not promise
  // that the file exists.
  if (!run.sandbox) return true;
  const std::optional<RunRecord> record = RecordOfRun(*run.sandbox, task, run.ticks, run.status);
  if (!record) return true;
  const std::string path = InDirectory(work_dir, RunRecordName(task, run.test));
  const int error = WriteNewFile(path, RunRecordText(*record), 0644);
  if (error != 0) why = ErrorText(path, error);
  return error == 0;
}

std::optional<RunRecord> ReadRunRecord(const std::string& work_dir, const TaskEntry& task,
                                       int test) {
  std::string text;
  int error = 0;
  // The cause of a failed read is dropped: a caller cannot tell a test without a record from one
  // whose record would not read or parse.
  if (ReadUntrustedFile(InDirectory(work_dir, RunRecordName(task, test)), kRecordCap, text,
                        error) != ReadEnd::kRead) {
    return std::nullopt;
  }
  return ParseRunRecord(text);
}

}  // namespace contest
