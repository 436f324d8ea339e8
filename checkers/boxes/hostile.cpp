// Boxes under hostile files: two boxes and the jury's choice for each slot.
#include "tests/hostile/checkers.h"

namespace hostile::boxes {

Checker Entry() {
  // The literal is split after \xA0 because the d that follows is a hex digit and would otherwise
  // be read as part of the escape.
  const std::string invalid_box =
      "HIBA: \x90rv\x82nytelen l\xA0"
      "dasorsz\xA0m: ";
  const std::string wrong_boxes = "HIBA: Nem helyes megold\xA0s!";
  // In the last row 40000 exceeds 32767, and 3:5 is the line and column where it starts.
  return {"boxes",
          1,
          "2\r\n1 2 3\r\n4 5 6\r\n",
          "1 2 2\r\n",
          "1 2 2\r\n",
          {"2 1 1\r\n", "1 2 3\r\n", "1 x\r\n", "1 2\r\n"},
          {wrong_boxes},
          {invalid_box + "0"},
          {kFormatMessage},
          {
              {"malformed box count", "be", "x\r\n", 106, "1:1"},
              {"malformed expected box", "ki", "1 x 2\r\n", 106, "1:3"},
              {"slot value beyond 16 bits", "be", "2\r\n1 2 3\r\n4 5 40000\r\n", 201, "3:5"},
          }};
}

}  // namespace hostile::boxes
