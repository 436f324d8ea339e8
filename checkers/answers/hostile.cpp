// Answer list under hostile files: two answers, compared line by line.
#include "tests/hostile/checkers.h"

namespace hostile::answers {

Checker Entry() {
  const std::string wrong_answer_1 = "HIBA: Az 1-edik v\xA0lasz nem helyes";
  return {"answers",
          1,
          "x\r\n2\r\n",
          "a\r\nb\r\n",
          "a\r\nb\r\n",
          {"a\r\nc\r\n", "A\r\nb\r\n", "a\r\n", "a \r\nb\r\n"},
          {wrong_answer_1},
          {wrong_answer_1},
          {wrong_answer_1},
          {
              {"malformed answer count", "be", "x\r\n2x\r\n", 106, "2:1"},
              {"answer count above 300", "be", "x\r\n301\r\n", 201, "2:1"},
          }};
}

}  // namespace hostile::answers
