// The city set: the contestant's set line must flag exactly the jury's cities among
// 1 .. city count, and the result on the next line must equal the jury's.
#include "checkers/cityset/check.h"

#include "checkers/common/value_lines.h"
#include "checkers/common/verdicts.h"
#include "testlib/testlib.h"

namespace cityset {

using namespace checkers;
using namespace testlib;

void CheckTest() {
  const std::int32_t city_count = ReadInteger(TestInput);
  SkipLine(TestInput);
  CheckIo();

  // Only entries 1 .. city count are ever compared, so only they are cleared.
  ValueFlags expected_set;
  ValueFlags reported_set;
  for (std::int32_t k = 1; k <= city_count; ++k) {
    const std::int32_t city = CheckRange(k, 1, kMaxListedValue, TestInput);
    expected_set[city] = false;
    reported_set[city] = false;
  }

  ReadJuryValueLine(TestAnswer, expected_set);
  SkipLine(TestAnswer);
  CheckIo();
  const std::int32_t expected_result = ReadInteger(TestAnswer);
  SkipLine(TestAnswer);
  CheckIo();

  // A format error or an invalid city on the set line leaves question 2 without a verdict.
  if (!ReadContestantValueLine(1, 1, city_count, kInvalidCityPrefix, reported_set)) return;
  SkipLine(ContestantOutput);
  CheckIo();

  bool sets_equal = true;
  for (std::int32_t k = 1; k <= city_count && sets_equal; ++k) {
    if (expected_set[k] != reported_set[k]) {
      SetMessage(1, NumberMessage("HIBA: A  ", k, " v\xA0ros hib\xA0s!"));
      sets_equal = false;
    }
  }
  if (sets_equal) SetCorrect(1);

  const std::int32_t reported_result = ReadInteger(ContestantOutput);
  SkipLine(ContestantOutput);
  if (TakeFormatError(2)) return;
  JudgeResult(2, expected_result, reported_result);
}

}  // namespace cityset
