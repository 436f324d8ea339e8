// The site selection: the chosen city must be one the jury lists as acceptable, and the
// reported result must equal the jury's.
#include "checkers/site/check.h"

#include "checkers/common/checked_end_test.h"
#include "checkers/common/value_lines.h"
#include "checkers/common/verdicts.h"
#include "testlib/testlib.h"

namespace site {

using namespace checkers;
using namespace testlib;

void CheckTest() {
  const std::int32_t city_count = ReadInteger(TestInput);
  SkipLine(TestInput);
  CheckIo();

  // Only flags 1 .. city count are ever consulted, so only they are cleared.
  ValueFlags acceptable;
  for (std::int32_t k = 1; k <= city_count; ++k) {
    acceptable[CheckRange(k, 1, kMaxListedValue, TestInput)] = false;
  }

  const std::int32_t expected_result = ReadInteger(TestAnswer);
  SkipLine(TestAnswer);
  CheckIo();
  // One acceptable city per line up to the plain end of the file: a line end or blanks after
  // the last city make one more pass, which reads 0 and flags city 0, never a valid choice.
  while (!CheckedEndTest(AtEnd(TestAnswer))) {
    const std::int32_t listed_city =
        CheckRange(ReadInteger(TestAnswer), INT16_MIN, INT16_MAX, TestAnswer);
    SkipLine(TestAnswer);
    CheckIo();
    acceptable[CheckRange(listed_city, 0, kMaxListedValue, TestAnswer)] = true;
  }

  const std::int32_t chosen_city = ReadInteger(ContestantOutput);
  SkipLine(ContestantOutput);
  if (!TakeFormatError(1)) {
    if (chosen_city < 1 || chosen_city > city_count) {
      SetMessage(1, NumberMessage("HIBA: \x90rv\x82nytelen v\xA0ros-sorsz\xA0m ", chosen_city));
    } else if (!acceptable[chosen_city]) {
      SetMessage(1, NumberMessage("HIBA: A telephely nem helyes: ", chosen_city));
    } else {
      SetCorrect(1);
    }
  }

  const std::int32_t reported_result = ReadInteger(ContestantOutput);
  SkipLine(ContestantOutput);
  if (!TakeFormatError(2)) JudgeResult(2, expected_result, reported_result);
}

}  // namespace site
