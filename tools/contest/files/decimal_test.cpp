/*
 * Checks ParseDecimal against a table of texts, each with the value it must give or nullopt when
 * it must be refused.
 */
#include "tools/contest/files/decimal.h"

#include <string>

#include <gtest/gtest.h>

namespace contest {
namespace {

TEST(ParseDecimal, DigitsAloneOfAValueThatFits) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> value;
  };
  // The long row of zeros shows that the value sets the limit, not the number of digits. The row
  // built with an explicit length of 2 keeps its null byte, which a plain literal would lose.
  const Case cases[] = {
      {"0", 0},
      {"7", 7},
      {"0042", 42},
      {"18446744073709551615", UINT64_MAX},
      {"000000000000000000000018446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},  // one over
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+1", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1\n", std::nullopt},
      {"1a", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {std::string("1\0", 2), std::nullopt},
      {"\xD9\xA1", std::nullopt},  // a digit, but not an ASCII one
  };
  for (const Case& c : cases) {
    // The quotes make blanks and the empty text visible in a failure message.
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(ParseDecimal(c.text), c.value);
  }
}

}  // namespace
}  // namespace contest
