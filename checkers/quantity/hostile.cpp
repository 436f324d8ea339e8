// Quantity set under hostile files: the jury's two quantities, listed in another order.
#include "tests/hostile/checkers.h"

namespace hostile::quantity {

Checker Entry() {
  const std::string wrong_quantity_0 = "HIBA: A  0 mennyis\x82g hib\xA0s!";
  return {"quantity",
          1,
          "\r\n",
          "1 2\r\n",
          "2 1\r\n",
          {"1\r\n", "1 2 40\r\n", "1 2 x\r\n", "1 2 \r\n3\r\n"},
          // The trailing blank pulls in one more read, which gives quantity 0.
          {wrong_quantity_0},
          {wrong_quantity_0},
          {kFormatMessage},
          {
              {"listed quantity above 200", "ki", "1 201\r\n", 201, "1:3"},
              {"malformed listed quantity", "ki", "1 x\r\n", 106, "1:3"},
              {"listed quantity beyond 16 bits", "ki", "-40000 1\r\n", 201, "1:1"},
          }};
}

}  // namespace hostile::quantity
