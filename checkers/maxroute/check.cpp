// The route score: the claimed best total against the jury's, and the route itself, along
// which neither A nor B of the cities may decrease, scored against the jury's best total.
#include "checkers/maxroute/check.h"

#include "checkers/common/jury_limits.h"
#include "checkers/common/verdicts.h"
#include "testlib/testlib.h"

namespace maxroute {

using namespace checkers;
using namespace testlib;

namespace {

// Eight bytes, so that a city is found by a scaled index.
struct City {
  std::int16_t a = 0;
  std::int16_t b = 0;
  std::int32_t score = 0;
};

}  // namespace

void CheckTest() {
  const std::int32_t city_count = ReadInteger(TestInput);
  SkipLine(TestInput);
  CheckIo();

  City cities[kMaxRouteCities + 1];
  for (std::int32_t k = 1; k <= city_count; ++k) {
    const std::int32_t a = ReadInteger(TestInput);
    // City k takes its place when its first value is stored, so a count above the table ends
    // the run at the first value of city 1001.
    City& city = cities[CheckRange(k, 1, kMaxRouteCities, TestInput)];
    city.a = static_cast<std::int16_t>(CheckRange(a, 0, kMaxCoordinate, TestInput));
    city.b =
        static_cast<std::int16_t>(CheckRange(ReadInteger(TestInput), 0, kMaxCoordinate, TestInput));
    city.score = CheckRange(ReadInteger(TestInput), 0, kMaxScore, TestInput);
    SkipLine(TestInput);
    CheckIo();
  }

  const std::int32_t best_total = ReadInteger(TestAnswer);
  SkipLine(TestAnswer);
  CheckIo();

  const std::int32_t claimed_total = ReadInteger(ContestantOutput);
  SkipLine(ContestantOutput);
  if (!TakeFormatError(1)) JudgeResult(1, best_total, claimed_total);

  // The route's line ends at the plain end-of-line test, so a blank before the line end pulls
  // in one more value. The total is exact: however long the route, it is judged, never wrapped.
  std::int64_t route_total = 0;
  std::int16_t previous_a = 0;
  std::int16_t previous_b = 0;
  const bool whole_route = ReadLineIntegers(ContestantOutput, [&](std::int32_t city_number) {
    if (TakeFormatError(2)) return false;
    if (city_number < 1 || city_number > city_count) {
      SetMessage(2, NumberMessage(kInvalidCityPrefix, city_number));
      return false;
    }
    const City& city = cities[city_number];
    if (city.a < previous_a || city.b < previous_b) {
      SetMessage(
          2, "HIBA: \x90rv\x82nytelen l\x82p\x82s: " + IntToText(city.a) + " " + IntToText(city.b));
      return false;
    }
    route_total += city.score;
    previous_a = city.a;
    previous_b = city.b;
    return true;
  });
  if (!whole_route) return;
  if (route_total == best_total) {
    SetCorrect(2);
  } else {
    SetMessage(2, NumberMessage("HIBA: A pontsz\xA0m nem maxim\xA0lis: ", route_total));
  }
}

}  // namespace maxroute
