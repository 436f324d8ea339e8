// City set under hostile files: three cities, a set of two and its result.
#include "tests/hostile/checkers.h"

namespace hostile::cityset {

Checker Entry() {
  return {"cityset",
          2,
          "3\r\n",
          "1 2\r\n5\r\n",
          "2 1\r\n5\r\n",
          {"1\r\n5\r\n", "1 4\r\n5\r\n", "1 2\r\n6\r\n", "1 2 \r\n5\r\n"},
          // The trailing blank pulls in one more read, which finds the end of the file: city 0.
          {InvalidCity("0"), ""},
          {InvalidCity("0"), ""},
          {kFormatMessage, ""},
          {
              {"city count above 200", "be", "201\r\n", 201, "1:1"},
              {"malformed listed city", "ki", "1 x\r\n5\r\n", 106, "1:3"},
              {"listed city above 200", "ki", "1 201\r\n5\r\n", 201, "1:3"},
              {"malformed expected result", "ki", "1 2\r\n5x\r\n", 106, "2:1"},
          }};
}

}  // namespace hostile::cityset
