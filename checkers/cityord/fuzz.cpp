// City order: the result, then one city number per city, matched against accepted sequences.
#include "fuzz/checker_fuzz.h"

#include "checkers/cityord/check.h"

namespace fuzz {

namespace {

const Shape kInvalidCity = Shape("HIBA: \x90rv\x82nytelen v\xA0ros sorsz\xA0m: ");
const Shape kWrongSequence = Shape("HIBA: Hib\xA0s a megold\xA0s");

}  // namespace

const testlib::CheckFunction kCheckerUnderTest = cityord::CheckTest;

std::vector<JuryFixture> CheckerFixtures() {
  return {
      {"3\r\n",
       "12\r\n1 2 3\r\n3 1 2\r\n\r\n",
       {{{{kCorrect, kFormat, WrongResult(12)},
          {kCorrect, kFormat, kInvalidCity + AnyInt32().Except(1, 3), kWrongSequence},
          {}}}}},
      // Without cities every sequence is empty and the first, empty, pass matches.
      {"0\r\n", "5\r\n", {{{{kCorrect, kFormat, WrongResult(5)}, {kCorrect}, {}}}}},
  };
}

}  // namespace fuzz
