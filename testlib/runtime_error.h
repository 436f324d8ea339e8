// The run-time error exit and the checks that take it.
#pragma once

#include <cstdint>
#include <string_view>

namespace testlib {

class TextFile;

// Writes "Runtime error NNN at LOCATION." and a CR LF to standard output and ends the process
// at once with `code` as its exit code. No exit handler runs, so nothing half-done is saved.
[[noreturn]] void RunTimeError(int code, std::string_view location);

// Ends the run with 201 at the place where the last token of `source` began.
[[noreturn]] void RangeErrorAtToken(const TextFile& source);

// Range check: `value` must lie in lo..hi, else the run ends with 201 at the place where the
// last token of `source` began, which is where the offending value came from. Inline, since
// checkers test every value they stream.
inline std::int32_t CheckRange(std::int32_t value, std::int32_t lo, std::int32_t hi,
                               const TextFile& source) {
  if (value < lo || value > hi) RangeErrorAtToken(source);
  return value;
}

// Range check of a value that comes from no file, such as a question number given by a
// checker; `operation` names it in the run-time error line.
std::int32_t CheckRange(std::int32_t value, std::int32_t lo, std::int32_t hi,
                        std::string_view operation);

// a - b, ending the run with 215 when the exact result does not fit 32 signed bits.
std::int32_t CheckedSubtract(std::int32_t a, std::int32_t b, const TextFile& source);

}  // namespace testlib
