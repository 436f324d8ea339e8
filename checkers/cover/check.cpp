// Two intervals with a common point and maximal span, the span running from the start of the
// first to the end of the second: any proper pair with the jury's span is accepted.
#include "checkers/cover/check.h"

#include "checkers/common/verdicts.h"
#include "testlib/testlib.h"

namespace cover {

using namespace checkers;
using namespace testlib;

void CheckTest() {
  // Only the span of the jury's pair is compared, so its two inner values are not kept.
  const std::int32_t jury_start = ReadInteger(TestAnswer);
  ReadInteger(TestAnswer);
  SkipLine(TestAnswer);
  CheckIo();
  ReadInteger(TestAnswer);
  const std::int32_t jury_end = ReadInteger(TestAnswer);
  SkipLine(TestAnswer);
  CheckIo();

  const std::int32_t first_start = ReadInteger(ContestantOutput);
  const std::int32_t first_end = ReadInteger(ContestantOutput);
  SkipLine(ContestantOutput);
  if (TakeFormatError(1)) return;
  const std::int32_t second_start = ReadInteger(ContestantOutput);
  const std::int32_t second_end = ReadInteger(ContestantOutput);
  SkipLine(ContestantOutput);
  if (TakeFormatError(1)) return;

  if (first_start > first_end || second_start > second_end) {
    SetMessage(1, "HIBA: Nem intervallum ");
    return;
  }
  // The one test of a common point: the first interval must not end before the second begins.
  if (first_end < second_start) {
    SetMessage(1, "HIBA: Az intervallumoknak nincs k\x94z\x94s pontjuk!");
    return;
  }

  const std::int32_t jury_span = CheckedSubtract(jury_end, jury_start, TestAnswer);
  // Exact, since the contestant's endpoints may lie up to 2^32 - 1 apart; a span beyond 32 bits
  // can never equal the jury's.
  const std::int64_t contestant_span = std::int64_t{second_end} - first_start;
  if (contestant_span != jury_span) {
    SetMessage(1, "HIBA: Nem maxim\xA0lis lefed\x82s!");
    return;
  }
  SetCorrect(1);
}

}  // namespace cover
