// The city order: the reported result against the jury's, and the contestant's sequence of
// city numbers, one per city, against each sequence the jury accepts.
#include "checkers/cityord/check.h"

#include "checkers/common/checked_end_test.h"
#include "checkers/common/jury_limits.h"
#include "checkers/common/verdicts.h"
#include "testlib/testlib.h"

namespace cityord {

using namespace checkers;
using namespace testlib;

namespace {

using Sequence = std::int16_t[kMaxOrderCities + 1];  // entries 1 .. city count are used

}  // namespace

void CheckTest() {
  // The count sizes both sequences: a count the tables cannot hold is the jury's fault, told
  // at once. A count of 0 or less is kept: it makes every sequence empty.
  const std::int32_t city_count =
      CheckRange(ReadInteger(TestInput), INT32_MIN, kMaxOrderCities, TestInput);
  SkipLine(TestInput);
  CheckIo();
  const std::int32_t expected_result = ReadInteger(TestAnswer);
  CheckIo();

  const std::int32_t reported_result = ReadInteger(ContestantOutput);
  SkipLine(ContestantOutput);
  if (!TakeFormatError(1)) JudgeResult(1, expected_result, reported_result);

  Sequence contestant_sequence;
  for (std::int32_t k = 1; k <= city_count; ++k) {
    const std::int32_t city = ReadInteger(ContestantOutput);
    if (TakeFormatError(2)) return;
    if (city < 1 || city > city_count) {
      SetMessage(2, NumberMessage(kInvalidCityPrefix, city));
      return;
    }
    contestant_sequence[k] = static_cast<std::int16_t>(city);
  }

  // Each accepted sequence is matched before the end of the list is tested: the last one counts
  // like the others, and with no cities the first, empty, pass matches.
  Sequence accepted_sequence;
  for (;;) {
    for (std::int32_t k = 1; k <= city_count; ++k) {
      accepted_sequence[k] = static_cast<std::int16_t>(
          CheckRange(ReadInteger(TestAnswer), INT16_MIN, INT16_MAX, TestAnswer));
      CheckIo();
    }
    SkipLine(TestAnswer);
    CheckIo();
    bool matches = true;
    for (std::int32_t k = 1; k <= city_count && matches; ++k) {
      matches = accepted_sequence[k] == contestant_sequence[k];
    }
    if (matches) {
      SetCorrect(2);
      return;
    }
    if (CheckedEndTest(SeekEnd(TestAnswer))) {
      SetMessage(2, "HIBA: Hib\xA0s a megold\xA0s");
      return;
    }
  }
}

}  // namespace cityord
