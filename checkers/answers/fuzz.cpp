// Answer list: one answer per line, compared byte for byte with the jury's first five bytes.
#include "fuzz/checker_fuzz.h"

#include "checkers/answers/check.h"

namespace fuzz {

namespace {

std::vector<VerdictForm> Forms(std::int64_t answer_count) {
  return {{{{kCorrect, kFormat,
             Shape("HIBA: Az ") + Between(1, answer_count) + "-edik v\xA0lasz nem helyes"},
            {},
            {}}}};
}

}  // namespace

const testlib::CheckFunction kCheckerUnderTest = answers::CheckTest;

std::vector<JuryFixture> CheckerFixtures() {
  return {
      {"first line\r\n3\r\n", "a\r\nbb\r\nccccc\r\n", Forms(3)},
      {"\r\n1\r\n", "abcdefgh\r\n", Forms(1)},
      {"\r\n0\r\n", "", {{{{kCorrect}, {}, {}}}}},
  };
}

}  // namespace fuzz
