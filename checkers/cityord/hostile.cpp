// City order under hostile files: two cities, their result and the one accepted sequence.
#include "tests/hostile/checkers.h"

namespace hostile::cityord {

Checker Entry() {
  return {"cityord",
          2,
          "2\r\n",
          "7\r\n1 2\r\n",
          "7\r\n1 2\r\n",
          {"7\r\n2 1\r\n", "8\r\n1 2\r\n", "7\r\n1 3\r\n", "7 1 2\r\n"},
          {WrongResult("7", "1"), InvalidCity("0")},
          {WrongResult("7", "0"), InvalidCity("0")},
          {kFormatMessage, kFormatMessage},
          {
              {"city count above 200", "be", "201\r\n", 201, "1:1"},
              {"malformed expected result", "ki", "x\r\n1 2\r\n", 106, "1:1"},
              {"sequence entry beyond 16 bits", "ki", "7\r\n1 40000\r\n", 201, "2:3"},
              {"malformed second sequence", "ki", "7\r\n2 1\r\n x\r\n", 106, "3:2"},
          }};
}

}  // namespace hostile::cityord
