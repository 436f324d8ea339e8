// The quantity set: the contestant's first line must name exactly the quantities 0..39 of the
// jury's first line, in any order and with any repetitions.
#include "checkers/quantity/check.h"

#include "checkers/common/jury_limits.h"
#include "checkers/common/value_lines.h"
#include "checkers/common/verdicts.h"
#include "testlib/testlib.h"

namespace quantity {

using namespace checkers;
using namespace testlib;

namespace {

// The jury may also list values above kLargestQuantity, up to 200; those are never compared.
constexpr std::string_view kInvalidQuantityPrefix = "HIBA: \x90rv\x82nytelen mennyis\x82g: ";

}  // namespace

void CheckTest() {
  ValueFlags expected = {};
  ReadJuryValueLine(TestAnswer, expected);

  ValueFlags reported = {};
  if (!ReadContestantValueLine(1, 0, kLargestQuantity, kInvalidQuantityPrefix, reported)) return;

  // A missing and an extra quantity are told alike: the smallest difference is named.
  for (std::int32_t quantity = 0; quantity <= kLargestQuantity; ++quantity) {
    if (expected[quantity] != reported[quantity]) {
      SetMessage(1, NumberMessage("HIBA: A  ", quantity, " mennyis\x82g hib\xA0s!"));
      return;
    }
  }
  SetCorrect(1);
}

}  // namespace quantity
