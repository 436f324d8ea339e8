// Route score: a claimed best total, then a route along which A and B never decrease.
#include "fuzz/checker_fuzz.h"

#include "checkers/maxroute/check.h"

namespace fuzz {

namespace {

const Shape kInvalidCity = Shape("HIBA: \x90rv\x82nytelen v\xA0ros sorsz\xA0m: ");
const Shape kNotMaximal = Shape("HIBA: A pontsz\xA0m nem maxim\xA0lis: ");

}  // namespace

const testlib::CheckFunction kCheckerUnderTest = maxroute::CheckTest;

std::vector<JuryFixture> CheckerFixtures() {
  // Five cities (A, B, score); a step may only go to a city whose A and B are not smaller, and
  // the message of a bad step names the city stepped to.
  JuryFixture five_cities{"5\r\n1 1 5\r\n2 3 7\r\n2 2 3\r\n5 5 10\r\n0 9 1\r\n", "25\r\n", {}};
  std::vector<Shape> route_verdicts = {kCorrect, kFormat, kInvalidCity + AnyInt32().Except(1, 5),
                                       kNotMaximal + Between(0, INT64_MAX).Except(25, 25)};
  for (const char* city : {"1 1", "2 3", "2 2", "5 5", "0 9"}) {
    route_verdicts.push_back(Shape("HIBA: \x90rv\x82nytelen l\x82p\x82s: ") + city);
  }
  five_cities.forms.push_back({{{kCorrect, kFormat, WrongResult(25)}, route_verdicts, {}}});

  // No city: every route city is invalid, and the empty route's total 0 is the best one.
  JuryFixture no_city{"0\r\n", "0\r\n", {}};
  no_city.forms.push_back(
      {{{kCorrect, kFormat, WrongResult(0)}, {kCorrect, kFormat, kInvalidCity + AnyInt32()}, {}}});
  return {five_cities, no_city};
}

}  // namespace fuzz
