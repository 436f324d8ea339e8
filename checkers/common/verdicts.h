// The verdicts every task checker records, and the messages several tasks share.
#pragma once

#include <cstdint>
#include <string_view>

#include "testlib/io_error.h"
#include "testlib/results.h"
#include "testlib/short_text.h"

namespace checkers {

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
  if (testlib::TakeIoResult() == 0) return false;
  SetFormatError(question);
  return true;
}

// "HELYES" with its point when the reported result equals the expected one, otherwise the
// wrong-result message naming both.
void JudgeResult(std::int16_t question, std::int32_t expected, std::int32_t reported);

// A fixed text followed by a number, and optionally by a second fixed text.
testlib::ShortText<255> NumberMessage(std::string_view prefix, std::int64_t number,
                                      std::string_view suffix = {});

}  // namespace checkers
