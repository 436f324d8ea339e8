// Site selection under hostile files: three cities, the jury's result and site.
#include "tests/hostile/checkers.h"

namespace hostile::site {

Checker Entry() {
  // Both texts end in a blank because the city number is appended: 0 falls outside 1..3 and gets
  // this one, while 1 is in range but not listed and gets the next.
  const std::string invalid_site = "HIBA: \x90rv\x82nytelen v\xA0ros-sorsz\xA0m ";
  const std::string wrong_site = "HIBA: A telephely nem helyes: ";
  // The jury's file gives result 4 before city 2; the contestant's gives the city first.
  return {"site",
          2,
          "3\r\n",
          "4\r\n2\r\n",
          "2\r\n4\r\n",
          {"1\r\n4\r\n", "2\r\n5\r\n", "7\r\n4\r\n", "2 4\r\n"},
          {wrong_site + "1", WrongResult("4", "0")},
          {invalid_site + "0", WrongResult("4", "0")},
          {kFormatMessage, kFormatMessage},
          {
              {"city count above 200", "be", "201\r\n", 201, "1:1"},
              {"listed city above 200", "ki", "4\r\n201\r\n", 201, "2:1"},
              {"listed city beyond 16 bits", "ki", "4\r\n40000\r\n", 201, "2:1"},
              {"malformed listed city", "ki", "4\r\n2x\r\n", 106, "2:1"},
          }};
}

}  // namespace hostile::site
