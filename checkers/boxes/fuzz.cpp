// Three boxes: a box for each slot, judged by the total of the slot values.
#include "fuzz/checker_fuzz.h"

#include "checkers/boxes/check.h"

namespace fuzz {

namespace {

std::vector<VerdictForm> Forms(std::int64_t box_count) {
  return {{{{kCorrect, kFormat,
             Shape("HIBA: \x90rv\x82nytelen l\xA0"
                   "dasorsz\xA0m: ") +
                 AnyInt32().Except(1, box_count),
             Shape("HIBA: Nem helyes megold\xA0s!")},
            {},
            {}}}};
}

}  // namespace

const testlib::CheckFunction kCheckerUnderTest = boxes::CheckTest;

std::vector<JuryFixture> CheckerFixtures() {
  return {
      {"4\r\n1 2 3\r\n4 5 6\r\n-7 8 -9\r\n0 0 1\r\n", "2 2 4\r\n", Forms(4)},
      // A count far above the boxes present must not loop through the missing ones.
      {"2000000000\r\n1 1 1\r\n2 2 2\r\n", "1 2 1\r\n", Forms(2000000000)},
  };
}

}  // namespace fuzz
