// Interval cover under hostile files: the jury's two intervals and another pair as wide.
#include "tests/hostile/checkers.h"

namespace hostile::cover {

Checker Entry() {
  const std::string not_maximal_cover = "HIBA: Nem maxim\xA0lis lefed\x82s!";
  return {"cover",
          1,
          "\r\n",
          "1 5\r\n3 10\r\n",
          "0 4\r\n2 9\r\n",
          {"1 5\r\n3 9\r\n", "5 1\r\n3 10\r\n", "1 2\r\n3 10\r\n", "1 x\r\n"},
          {not_maximal_cover},
          {not_maximal_cover},
          {kFormatMessage},
          {
              {"malformed jury end", "ki", "1 5\r\n3 x\r\n", 106, "2:3"},
              {"jury span beyond 32 bits", "ki", "-2147483648 0\r\n0 1\r\n", 215, "2:3"},
          }};
}

}  // namespace hostile::cover
