// The answer list: every line of the contestant's output must equal the jury's answer of that
// number byte for byte; the first difference decides the message.
#include "checkers/answers/check.h"

#include "checkers/common/jury_limits.h"
#include "checkers/common/verdicts.h"
#include "testlib/testlib.h"

namespace answers {

using namespace checkers;
using namespace testlib;

namespace {

// The jury's answers are compared by their first bytes only.
using ExpectedAnswer = ShortText<kComparedAnswerBytes>;

}  // namespace

void CheckTest() {
  SkipLine(TestInput);  // the first line of the test input is never interpreted
  CheckIo();
  const std::int32_t answer_count = ReadInteger(TestInput);
  SkipLine(TestInput);
  CheckIo();

  ExpectedAnswer expected[kMaxAnswers + 1];
  for (std::int32_t n = 1; n <= answer_count; ++n) {
    expected[CheckRange(n, 1, kMaxAnswers, TestInput)] = ReadText(TestAnswer, kComparedAnswerBytes);
    SkipLine(TestAnswer);
    CheckIo();
  }

  for (std::int32_t n = 1; n <= answer_count; ++n) {
    ShortText<255> answer = ReadText(ContestantOutput, 255);
    SkipLine(ContestantOutput);
    if (TakeFormatError(1)) return;
    if (!(answer == expected[n])) {
      SetMessage(1, "HIBA: Az " + IntToText(n) + "-edik v\xA0lasz nem helyes");
      return;
    }
  }
  SetCorrect(1);
}

}  // namespace answers
