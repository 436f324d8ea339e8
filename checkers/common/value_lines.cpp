/*
 * Turns a line of integers into flags through one shared loop, ReadLineIntegers, whose callback
 * decides after each value whether to go on. Flags are only ever set here, so the caller must
 * clear them first.
 */
#include "checkers/common/value_lines.h"

#include "checkers/common/verdicts.h"
#include "testlib/io_error.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "testlib/runtime_error.h"

namespace checkers {

using namespace testlib;

void ReadJuryValueLine(TextFile& file, ValueFlags& flags) {
  ReadLineIntegers(file, [&](std::int32_t read) {
    std::int32_t value = CheckRange(read, -32768, 32767, file);
    CheckIo();
    flags[CheckRange(value, 0, kMaxListedValue, file)] = true;
    return true;
  });
}

bool ReadContestantValueLine(std::int16_t question, std::int32_t lo, std::int32_t hi,
                             std::string_view invalid_prefix, ValueFlags& flags) {
  return ReadLineIntegers(ContestantOutput, [&](std::int32_t value) {
    // Taken before the range test, so that a failed read gets the format message and not one about
    // its value.
    if (TakeFormatError(question)) return false;
    if (value < lo || value > hi) {
      SetMessage(question, NumberMessage(invalid_prefix, value));
      return false;
    }
    flags[value] = true;
    return true;
  });
}

}  // namespace checkers
