// Three boxes, one per slot: the contestant's choice must name valid boxes and reach the total
// of the jury's choice. The boxes are added up as they stream past, so their count is unbounded.
#include "checkers/boxes/check.h"

#include "checkers/common/verdicts.h"
#include "testlib/testlib.h"

namespace boxes {

using namespace checkers;
using namespace testlib;

namespace {

constexpr int kSlots = 3;
constexpr std::string_view kInvalidBoxPrefix =
    "HIBA: \x90rv\x82nytelen l\xA0"
    "dasorsz\xA0m: ";
constexpr std::string_view kWrongSolutionMessage = "HIBA: Nem helyes megold\xA0s!";

// The first box from `from` on that either choice names, or 0 when there is none.
std::int64_t NextChosenBox(const std::int32_t (&expected)[kSlots],
                           const std::int32_t (&chosen)[kSlots], std::int64_t from) {
  std::int64_t next = 0;
  for (const std::int32_t box :
       {expected[0], expected[1], expected[2], chosen[0], chosen[1], chosen[2]}) {
    if (box >= from && (next == 0 || box < next)) next = box;
  }
  return next;
}

}  // namespace

void CheckTest() {
  const std::int32_t box_count = ReadInteger(TestInput);
  SkipLine(TestInput);
  CheckIo();

  // Not validated: a box outside 1..box_count matches no box and adds nothing.
  std::int32_t expected[kSlots];
  for (int slot = 0; slot < kSlots; ++slot) {
    expected[slot] = ReadInteger(TestAnswer);
    CheckIo();
  }

  // Judged before the boxes are read, so a bad choice costs no pass over a long test input.
  std::int32_t chosen[kSlots];
  for (int slot = 0; slot < kSlots; ++slot) {
    chosen[slot] = ReadInteger(ContestantOutput);
    if (TakeFormatError(1)) return;
    if (chosen[slot] < 1 || chosen[slot] > box_count) {
      SetMessage(1, kInvalidBoxPrefix + IntToText(chosen[slot]));
      return;
    }
  }

  // Each total takes at most three 16-bit values, so neither can overflow.
  std::int32_t expected_total = 0;
  std::int32_t chosen_total = 0;
  // Nearly every box is in neither choice: only at the next box that one of them names are
  // the slots compared.
  std::int64_t next_chosen_box = NextChosenBox(expected, chosen, 1);
  std::int64_t box = 1;
  while (box <= box_count) {
    bool all_zero = false;
    ReadIntegerGroups<kSlots>(TestInput, -32768, 32767, [&](const std::int32_t(&values)[kSlots]) {
      CheckIo();
      if (box == next_chosen_box) {
        for (int slot = 0; slot < kSlots; ++slot) {
          if (box == expected[slot]) expected_total += values[slot];
          if (box == chosen[slot]) chosen_total += values[slot];
        }
        next_chosen_box = NextChosenBox(expected, chosen, box + 1);
      }
      all_zero = values[0] == 0 && values[1] == 0 && values[2] == 0;
      return ++box <= box_count && !all_zero;
    });
    // Once no token is left, every further box reads as zeros without an error and adds
    // nothing: stop, so that a count far above the boxes present costs no time.
    if (all_zero && SeekEnd(TestInput)) {
      CheckIo();  // a read error met while looking ahead is the one the next box would meet
      break;
    }
  }

  if (expected_total != chosen_total) {
    SetMessage(1, kWrongSolutionMessage);
    return;
  }
  SetCorrect(1);
}

}  // namespace boxes
