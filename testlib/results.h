// The task's record with its result tables, and the operations that task checkers record
// their verdicts with.
#pragma once

#include <cstdint>

#include "testlib/real6.h"
#include "testlib/short_text.h"

namespace testlib {

inline constexpr int kMaxQuestions = 3;
inline constexpr int kMaxTests = 20;

using Message = ShortText<80>;

// Tables are indexed [question][test], both from 1 as everywhere in the harness; row and
// column 0 stay unused.
struct TaskRecord {
  Real6 TimeLimit;
  std::int16_t QuestionCount = 0;
  std::int16_t TestCount = 0;
  std::int16_t MaxPoints[kMaxQuestions + 1][kMaxTests + 1] = {};
  std::int16_t Points[kMaxQuestions + 1][kMaxTests + 1] = {};
  Message Messages[kMaxQuestions + 1][kMaxTests + 1];
  Real6 RunTimes[kMaxTests + 1];
};

extern TaskRecord Task;

// Points of `question` (1..3) in the current test; a later call overwrites.
void SetPoints(std::int16_t question, std::int16_t points);
// Message of `question` (1..3) in the current test, cut to 80 bytes; a later call overwrites.
void SetMessage(std::int16_t question, const ShortText<255>& text);

// Decimal text: a minus sign for negative values, no blanks, zeros or plus sign in front.
ShortText<11> IntToText(std::int32_t n);

}  // namespace testlib
