// Interval cover: two intervals with a common point, judged by their span.
#include "fuzz/checker_fuzz.h"

#include "checkers/cover/check.h"

namespace fuzz {

namespace {

const std::vector<VerdictForm> kForms = {{{{kCorrect, kFormat, "HIBA: Nem intervallum ",
                                            "HIBA: Az intervallumoknak nincs k\x94z\x94s pontjuk!",
                                            "HIBA: Nem maxim\xA0lis lefed\x82s!"},
                                           {},
                                           {}}}};

}  // namespace

const testlib::CheckFunction kCheckerUnderTest = cover::CheckTest;

std::vector<JuryFixture> CheckerFixtures() {
  return {
      {"", "1 5\r\n3 10\r\n", kForms},
      {"", "10 12\r\n0 -5\r\n", kForms},
      // The widest span the jury can give.
      {"", "-2147483648 0\r\n0 -1\r\n", kForms},
  };
}

}  // namespace fuzz
