/*
 * Holds the global task record and writes verdicts into its tables at the given question and the
 * current test. Both setters go through CheckSlot, which ends the run before a bad index can touch
 * a table.
 */
#include "testlib/results.h"

#include "testlib/run_state.h"
#include "testlib/runtime_error.h"

namespace testlib {

TaskRecord Task;

namespace {

// A checker's slot in the tables; the numbers are checked before they index anything.
void CheckSlot(std::int16_t question, std::string_view question_operation,
               std::string_view test_operation) {
  CheckRange(question, 1, kMaxQuestions, question_operation);
  // CurrentTest is 0 before the first test, so recording a verdict that early ends the run.
  CheckRange(CurrentTest, 1, kMaxTests, test_operation);
}

}  // namespace

void SetPoints(std::int16_t question, std::int16_t points) {
  CheckSlot(question, "SetPoints question", "SetPoints test");
  Task.Points[question][CurrentTest] = points;
}

void SetMessage(std::int16_t question, const ShortText<255>& text) {
  CheckSlot(question, "SetMessage question", "SetMessage test");
  Task.Messages[question][CurrentTest] = text;
}

ShortText<11> IntToText(std::int32_t n) {
  // Eleven bytes hold the longest text, -2147483648; digits fill the buffer from its end.
  char digits[11];
  char* start = digits + sizeof digits;
  // Negating as unsigned also works for INT32_MIN, whose magnitude does not fit a signed 32-bit
  // integer.
  std::uint32_t magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : n;
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) *--start = '-';
  return ShortText<11>(std::string_view(start, static_cast<std::size_t>(digits + 11 - start)));
}

}  // namespace testlib
