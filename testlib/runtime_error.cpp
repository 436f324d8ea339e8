/*
 * Turns a failed check into one line on standard output and an immediate exit. The checks return
 * the value they accept, and a failing one goes to RunTimeError, which never returns, so callers
 * need no error path of their own.
 */
#include "testlib/runtime_error.h"

#include <cstdio>
#include <string>

#include "testlib/host.h"
#include "testlib/io_error.h"
#include "testlib/messages.h"
#include "testlib/text_reader.h"

namespace testlib {

void RunTimeError(int code, std::string_view location) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", code);
  std::string line(kRunTimeErrorStart);
  line.append(number).append(" at ").append(location).append(".\r\n");
  host::WriteStandardOutput(line);  // nothing is left to report a failure to
  host::ExitNow(code);
}

void RangeErrorAtToken(const TextFile& source) {
  RunTimeError(kErrorRange, TokenLocation(source));
}

std::int32_t CheckRange(std::int32_t value, std::int32_t lo, std::int32_t hi,
                        std::string_view operation) {
  if (value < lo || value > hi) RunTimeError(kErrorRange, operation);
  return value;
}

std::int32_t CheckedSubtract(std::int32_t a, std::int32_t b, const TextFile& source) {
  // Subtracts in 64 bits, since a 32-bit difference could itself overflow: INT32_MIN - 1 becomes
  // -2147483649 here and ends the run.
  std::int64_t exact = std::int64_t{a} - b;
  if (exact < INT32_MIN || exact > INT32_MAX) RunTimeError(kErrorOverflow, TokenLocation(source));
  return static_cast<std::int32_t>(exact);
}

}  // namespace testlib
