// Route score under hostile files: two cities and the route through both.
#include "tests/hostile/checkers.h"

namespace hostile::maxroute {

namespace {

std::string ManyCities(int count) {
  std::string lines = std::to_string(count) + "\r\n";
  for (int k = 0; k < count; ++k) lines += "0 0 0\r\n";
  return lines;
}

}  // namespace

Checker Entry() {
  const std::string not_maximal_route = "HIBA: A pontsz\xA0m nem maxim\xA0lis: ";
  return {"maxroute",
          2,
          "2\r\n1 1 5\r\n2 2 7\r\n",
          "12\r\n",
          "12\r\n1 2\r\n",
          {"12\r\n2 1\r\n", "x\r\n1 2\r\n", "12\r\n1 1\r\n", ""},
          // The claimed total 1, then the line skip runs to the end: the route is empty.
          {WrongResult("12", "1"), not_maximal_route + "0"},
          {WrongResult("12", "0"), not_maximal_route + "0"},
          // The first 32 digits are a number too large; the route's read takes the next 32.
          {kFormatMessage, kFormatMessage},
          {
              {"malformed city count", "be", "x\r\n", 106, "1:1"},
              {"B above 10000", "be", "2\r\n1 1 5\r\n2 10001 7\r\n", 201, "3:3"},
              {"score above 200", "be", "1\r\n1 1 201\r\n", 201, "2:5"},
              {"city 1001", "be", ManyCities(1001), 201, "1002:1"},
              {"malformed best total", "ki", "1.5\r\n", 106, "1:1"},
          }};
}

}  // namespace hostile::maxroute
