// Site selection: the chosen city, then the result.
#include "fuzz/checker_fuzz.h"

#include "checkers/site/check.h"

namespace fuzz {

const testlib::CheckFunction kCheckerUnderTest = site::CheckTest;

std::vector<JuryFixture> CheckerFixtures() {
  // Cities 2 and 4 of five are acceptable.
  return {{"5\r\n",
           "9\r\n2\r\n4\r\n",
           {{{{kCorrect, kFormat,
               Shape("HIBA: \x90rv\x82nytelen v\xA0ros-sorsz\xA0m ") + AnyInt32().Except(1, 5),
               Shape("HIBA: A telephely nem helyes: ") + Between(1, 5).Except(2, 2).Except(4, 4)},
              {kCorrect, kFormat, WrongResult(9)},
              {}}}}}};
}

}  // namespace fuzz
