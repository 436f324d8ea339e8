/*
 * Turns a judged answer into a question's message, adding the point only when it is correct; both
 * failure paths leave the points untouched.
 */
#include "checkers/common/verdicts.h"

#include <cstdio>

#include "testlib/messages.h"

namespace checkers {

using namespace testlib;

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
  // The expected value comes first: 12 against a reported 1 names 12, then 1.
  SetMessage(question, "HIBA: A helyes eredm\x82ny " + IntToText(expected) + " \x82s nem " +
                           IntToText(reported));
}

ShortText<255> NumberMessage(std::string_view prefix, std::int64_t number,
                             std::string_view suffix) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters and a terminator, so 24
  // bytes never truncate.
  char digits[24];
  int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
  return ShortText<255>(prefix)
      .Append(std::string_view(digits, static_cast<std::size_t>(length)))
      .Append(suffix);
}

}  // namespace checkers
