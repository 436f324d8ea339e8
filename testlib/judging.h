// The moves every task checker makes: verdicts, the messages several tasks share, and the
// reading of a line of numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "testlib/io_error.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "testlib/text_reader.h"

namespace testlib {

inline constexpr std::string_view kCorrectMessage = "HELYES";
inline constexpr std::string_view kFormatMessage = "HIBA: Output form\xE1tum hiba";
inline constexpr std::string_view kInvalidCityPrefix =
    "HIBA: \x90rv\x82nytelen v\xA0ros sorsz\xA0m: ";

// One point and "HELYES" for `question`.
void SetCorrect(std::int16_t question);

// Records the format message for `question`.
void SetFormatError(std::int16_t question);

// Takes the I/O result of a contestant read. A failure becomes the format message for
// `question`, and the answer is true. Inline: it follows every contestant token.
inline bool TakeFormatError(std::int16_t question) {
  if (TakeIoResult() == 0) return false;
  SetFormatError(question);
  return true;
}

// "HELYES" with its point when the reported result equals the expected one, otherwise the
// wrong-result message naming both.
void JudgeResult(std::int16_t question, std::int32_t expected, std::int32_t reported);

// A fixed text followed by a number, and optionally by a second fixed text.
ShortText<255> NumberMessage(std::string_view prefix, std::int64_t number,
                             std::string_view suffix = {});

// Flags indexed by the values of a set line; the jury may list 0..200.
inline constexpr std::int32_t kMaxListedValue = 200;
using ValueFlags = bool[kMaxListedValue + 1];

// The jury's line of values: integers read while the plain end-of-line test is false (so a
// trailing blank pulls in the next line), each held to 16 bits and to 0..200 and flagged.
// Every read and test is under the fatal I/O check.
void ReadJuryValueLine(TextFile& file, ValueFlags& flags);

// The contestant's line of values, read the same way. A failed read gets the format message,
// a value outside lo..hi the message `invalid_prefix` and the value; either answers false and
// leaves the rest of the line unread.
bool ReadContestantValueLine(std::int16_t question, std::int32_t lo, std::int32_t hi,
                             std::string_view invalid_prefix, ValueFlags& flags);

// The fatal I/O check after an end test, passing on the test's answer, so that a loop ended by
// an end test reads `while (!CheckedEndTest(AtEnd(TestAnswer)))`.
inline bool CheckedEndTest(bool at_end) {
  CheckIo();
  return at_end;
}

}  // namespace testlib
