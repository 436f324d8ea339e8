/*
 * Records verdicts per question and reads lines of listed values into flags. The two readers
 * differ in whom an error concerns: a pending error on a jury line ends the run, while a bad
 * contestant value only leaves a message on its question.
 */
#include "testlib/judging.h"

#include <cstdio>

#include "testlib/io_error.h"
#include "testlib/runtime_error.h"

namespace testlib {

void SetCorrect(std::int16_t question) {
  SetPoints(question, 1);
  SetMessage(question, kCorrectMessage);
}

void SetFormatError(std::int16_t question) {
  SetMessage(question, kFormatMessage);
}

void JudgeResult(std::int16_t question, std::int32_t expected, std::int32_t reported) {
  if (reported == expected) {
    SetCorrect(question);
    return;
  }
  SetMessage(question, "HIBA: A helyes eredm\x82ny " + IntToText(expected) + " \x82s nem " +
                           IntToText(reported));
}

ShortText<255> NumberMessage(std::string_view prefix, std::int64_t number,
                             std::string_view suffix) {
  // The longest 64-bit number takes 20 characters with its sign, plus the terminating zero.
  char digits[24];
  int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
  return ShortText<255>(prefix)
      .Append(std::string_view(digits, static_cast<std::size_t>(length)))
      .Append(suffix);
}

void ReadJuryValueLine(TextFile& file, ValueFlags& flags) {
  ReadLineIntegers(file, [&](std::int32_t read) {
    std::int32_t value = CheckRange(read, -32768, 32767, file);
    // Ends the run on a pending error before the value is used as an index.
    CheckIo();
    flags[CheckRange(value, 0, kMaxListedValue, file)] = true;
    return true;
  });
}

bool ReadContestantValueLine(std::int16_t question, std::int32_t lo, std::int32_t hi,
                             std::string_view invalid_prefix, ValueFlags& flags) {
  return ReadLineIntegers(ContestantOutput, [&](std::int32_t value) {
    if (TakeFormatError(question)) return false;
    if (value < lo || value > hi) {
      SetMessage(question, NumberMessage(invalid_prefix, value));
      return false;
    }
    // Only lo and hi guard this index, so callers must pass bounds that flags covers. A repeated
    // value just sets its flag again.
    flags[value] = true;
    return true;
  });
}

}  // namespace testlib
