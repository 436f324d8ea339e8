/*
 * Converts a run's time and ending between the forms the runner needs: microseconds to clock
 * ticks, exit codes and signals to one status number, both numbers to an 8-byte record and back,
 * and all of it to text. A status is a base minus the code, and StatusText undoes that
 * subtraction, so the bases must keep the two ranges apart from each other and from the fixed
 * statuses. RunText alone weighs the ticks against the task's limit.
 */
#include "tools/contest/runner/time_record.h"

#include <string.h>

#include <cstring>
#include <limits>

namespace contest {

std::int32_t ExitCodeStatus(int exit_code) {
  return kStatusExitCodeBase - exit_code;
}

std::int32_t SignalStatus(int signal) {
  return kStatusSignalBase - signal;
}

std::string StatusText(std::int32_t status) {
  switch (status) {
    case kStatusNormal:
      return "normal exit";
    case kStatusMemoryLimit:
      return "memory limit";
    case kStatusOutputLimit:
      return "output limit";
    case kStatusSandboxFailure:
      return "sandbox failure";
    default:
      break;
  }
  // Undoes ExitCodeStatus. Code 0 is outside the range, so a status equal to the base itself is
  // not shown as an exit code.
  const std::int32_t exit_code = kStatusExitCodeBase - status;
  if (exit_code >= 1 && exit_code <= 255) return "exit code " + std::to_string(exit_code);
  const std::int32_t signal = kStatusSignalBase - status;
  if (signal >= 1 && signal <= 64) {
    // Null for a signal without a description, which is then shown by its number alone.
    const char* name = ::sigdescr_np(signal);
    return "signal " + std::to_string(signal) +
           (name != nullptr ? " (" + std::string(name) + ")" : "");
  }
  return "status " + std::to_string(status);
}

std::int32_t TicksOfMicroseconds(std::int64_t microseconds) {
  if (microseconds <= 0) return 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // Beyond this the product would overflow; the tick count is long past INT32_MAX there.
  if (microseconds > std::numeric_limits<std::int64_t>::max() / 91) return kMax;
  // Rounds up at 91/5 = 18.2 ticks a second: 1000000 microseconds are 18.2 ticks and give 19, and
  // a single microsecond already gives 1.
  const std::int64_t ticks = (microseconds * 91 + 4999999) / 5000000;
  return static_cast<std::int32_t>(ticks < kMax ? ticks : kMax);
}

std::int32_t TicksOverLimit(const TaskEntry& task) {
  // The checker compares reals: start a little below the rational answer and step up until
  // its comparison says "over".
  const double seconds = task.TimeLimitSeconds();
  // For a limit of 2 seconds, 36.4 is cut to 36 and the search starts at 34. The margin of 2
  // leaves room for rounding in the checker's reals, on whose comparison the loop below relies.
  std::int64_t ticks = seconds <= 0 ? 0 : static_cast<std::int64_t>(seconds * 91 / 5) - 2;
  if (ticks < 0) ticks = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  while (ticks < kMax &&
         !testlib::ExceedsLimit(testlib::RunTimeOfTicks(static_cast<std::int32_t>(ticks)),
                                task.time_limit)) {
    ++ticks;
  }
  return static_cast<std::int32_t>(ticks);
}

// Only a normal exit can turn into "time limit"; a run that ended otherwise keeps its own text
// however long it took.
std::string RunText(std::int32_t ticks, std::int32_t status, const TaskEntry& task) {
  if (status == kStatusNormal && ticks >= TicksOverLimit(task)) return "time limit";
  return StatusText(status);
}

std::string TimeRecordBytes(std::int32_t ticks, std::int32_t status) {
  std::string bytes(8, '\0');
  const std::uint32_t fields[2] = {static_cast<std::uint32_t>(ticks),
                                   static_cast<std::uint32_t>(status)};
  for (int field = 0; field < 2; ++field) {
    for (int byte = 0; byte < 4; ++byte) {
      // Lowest byte first on any machine: 37 ticks are stored as 25 00 00 00 in hex, and a status
      // of -1 as four FF bytes.
      bytes[field * 4 + byte] = static_cast<char>((fields[field] >> (8 * byte)) & 0xFF);
    }
  }
  return bytes;
}

// Reverses TimeRecordBytes. With any size but 8 it returns false and leaves both outputs as they
// were.
bool ParseTimeRecord(const std::string& bytes, std::int32_t& ticks, std::int32_t& status) {
  if (bytes.size() != 8) return false;
  std::uint32_t fields[2] = {0, 0};
  for (int field = 0; field < 2; ++field) {
    for (int byte = 3; byte >= 0; --byte) {
      // Goes from the highest byte down, so each shift makes room for the next. The cast to
      // unsigned char keeps a byte such as 0x80 from being sign-extended over the bits already
      // read.
      fields[field] = (fields[field] << 8) | static_cast<unsigned char>(bytes[field * 4 + byte]);
    }
  }
  ticks = static_cast<std::int32_t>(fields[0]);
  status = static_cast<std::int32_t>(fields[1]);
  return true;
}

}  // namespace contest
