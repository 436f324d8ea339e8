// City set: the set line, then the result line.
#include "fuzz/checker_fuzz.h"

#include "checkers/cityset/check.h"

namespace fuzz {

namespace {

const Shape kInvalidCity = Shape("HIBA: \x90rv\x82nytelen v\xA0ros sorsz\xA0m: ");

Shape WrongCity(std::int64_t city_count) {
  return Shape("HIBA: A  ") + Between(1, city_count) + " v\xA0ros hib\xA0s!";
}

// A bad set line ends the judgement, so question 2 then has no verdict at all.
std::vector<VerdictForm> Forms(std::int32_t city_count, std::int32_t expected_result) {
  return {
      {{{kFormat, kInvalidCity + AnyInt32().Except(1, city_count)}, {}, {}}},
      {{{kCorrect, WrongCity(city_count)}, {kCorrect, kFormat, WrongResult(expected_result)}, {}}},
  };
}

}  // namespace

const testlib::CheckFunction kCheckerUnderTest = cityset::CheckTest;

std::vector<JuryFixture> CheckerFixtures() {
  return {
      {"6\r\n", "2 4 5\r\n3\r\n", Forms(6, 3)},
      // The jury may list 0 and cities above the count; they are never compared.
      {"3\r\n", "0 3 150\r\n-7\r\n", Forms(3, -7)},
  };
}

}  // namespace fuzz
