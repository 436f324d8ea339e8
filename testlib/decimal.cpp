/*
 * Converts a decimal token by gathering its digits one at a time, rounding at each step, and then
 * scaling once by a power of ten. Digits after the point are gathered as if it were absent, and
 * their count is taken off the exponent: "123.456e2" becomes 123456 scaled by 2 - 3 = -1.
 */
#include "testlib/decimal.h"

#include <climits>
#include <cstdint>

#include "testlib/integer_token.h"

namespace testlib {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr std::int32_t kExponentLimit = 4998;

}  // namespace

std::optional<Extended> DecimalToReal(std::string_view token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  const Extended ten = ExtendedFromInteger(10);
  Extended value;  // +0
  bool has_mantissa = false;
  std::int64_t fraction_digits = 0;
  auto take_digits = [&](bool after_point) {
    while (i < token.size() && IsDigit(token[i])) {
      value = Add(Multiply(value, ten), ExtendedFromInteger(token[i] - '0'));
      has_mantissa = true;
      if (after_point && fraction_digits < INT_MAX) ++fraction_digits;
      ++i;
    }
  };
  take_digits(false);
  if (i < token.size() && token[i] == '.') {
    // A point counts as a mantissa even without digits, so "." and ".e5" give zero while "e5" is
    // rejected.
    has_mantissa = true;
    ++i;
    take_digits(true);
  }
  if (!has_mantissa) return std::nullopt;
  std::int32_t exponent = 0;
  if (i < token.size()) {
    if (token[i] != 'E' && token[i] != 'e') return std::nullopt;
    // The whole rest of the token must parse as an integer, so "1e" and "1e5x" fail here.
    const std::optional<std::int32_t> parsed = ParseIntegerToken(token.substr(i + 1));
    if (!parsed || *parsed < -kExponentLimit || *parsed > kExponentLimit) return std::nullopt;
    exponent = *parsed;
  }
  // |exponent| <= 4998 and fraction_digits <= INT_MAX, so n stays well inside int64 and is
  // clamped into int only for absurdly long tokens (where the value is zero or infinite anyway).
  std::int64_t n = std::int64_t{exponent} - fraction_digits;
  if (n < INT_MIN) n = INT_MIN;
  value = ScaleByPowerOfTen(value, static_cast<int>(n));
  if (negative) value = Negate(value);
  if (!value.IsFinite()) return std::nullopt;  // overflow
  return value;
}

}  // namespace testlib
