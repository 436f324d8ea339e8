// Quantity set: one line of quantities 0..39.
#include "fuzz/checker_fuzz.h"

#include "checkers/quantity/check.h"

namespace fuzz {

const testlib::CheckFunction kCheckerUnderTest = quantity::CheckTest;

std::vector<JuryFixture> CheckerFixtures() {
  // The jury may list 40..200 as well; they are never compared.
  return {{"\r\n",
           "0 5 39 40 200\r\n",
           {{{{kCorrect, kFormat,
               Shape("HIBA: \x90rv\x82nytelen mennyis\x82g: ") + AnyInt32().Except(0, 39),
               Shape("HIBA: A  ") + Between(0, 39) + " mennyis\x82g hib\xA0s!"},
              {},
              {}}}}}};
}

}  // namespace fuzz
