/*
 * Tests DecimalToReal with fixed tokens and against the same algorithm run in the host's long
 * double. The fixed cases cover the grammar, the overflow edge and the rounding of long mantissas.
 * The random test builds each token together with its parts, recomputes the value from those parts
 * and requires the same result, rejections included.
 */
#include "testlib/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "testlib/extended_test_support.h"

namespace testlib {
namespace {

Extended Int(std::int64_t v) {
  return ExtendedFromInteger(v);
}

// The exponent is limited in its hexadecimal form too: $1387 is 4999, one past the limit.
// 1e2147483648 does not even fit 32 bits.
TEST(DecimalToReal, RejectsTokensOutsideTheGrammar) {
  // clang-format off
  for (const char* token :
       {"", "+", "-", "e5", "E5", "1e", "1e+", "1e-", "1.2.3", "1e4999", "1e-4999", "1e+4999",
        "1e$", "1,5", "1x", "1e2147483648", "1e-2147483649", "1e1.5", "1e5x", "--1", "+-1", "-+1",
        " 1", "1 ", "$10", "0x10", ".e", "e", "1e$1387", "1e-$1387", "1e$FFFFFFFFF", "1d5",
        "1e 5", "++", "1..", "..1", "1.e", "\x1A"}) {
    // clang-format on
    EXPECT_EQ(DecimalToReal(token), std::nullopt) << '"' << token << '"';
  }
}

// These tokens keep to the grammar and fail only because the scaled value is infinite. The largest
// finite value is about 1.19e4932, so 1.1e4932 passes and 1.2e4932 does not.
TEST(DecimalToReal, RejectsOverflow) {
  EXPECT_EQ(DecimalToReal("1e4998"), std::nullopt);
  EXPECT_EQ(DecimalToReal("-1e4998"), std::nullopt);
  EXPECT_EQ(DecimalToReal("1.2e4932"), std::nullopt);
  EXPECT_EQ(DecimalToReal("1e4933"), std::nullopt);
  EXPECT_TRUE(DecimalToReal("1e4932").has_value());
  EXPECT_TRUE(DecimalToReal("1.1e4932").has_value());
  // A long mantissa scaled down stays in range.
  EXPECT_TRUE(DecimalToReal("100000000000000000000000000000000000000000e4890").has_value());
}

TEST(DecimalToReal, AcceptsEveryFormOfTheGrammar) {
  EXPECT_EQ(DecimalToReal("."), Int(0));
  EXPECT_EQ(DecimalToReal("+.5"), Divide(Int(5), Int(10)));
  EXPECT_EQ(DecimalToReal("5."), Int(5));
  // The exponent is hexadecimal here: $10 is 16.
  EXPECT_EQ(DecimalToReal("1e$10"), Int(10000000000000000));
  EXPECT_EQ(DecimalToReal("007"), Int(7));
  EXPECT_EQ(DecimalToReal("1E-5"), Divide(Int(1), Int(100000)));
  const std::optional<Extended> minus_zero = DecimalToReal("-0");
  ASSERT_TRUE(minus_zero.has_value());
  EXPECT_TRUE(minus_zero->IsZero());
  EXPECT_EQ(Compare(*minus_zero, Int(0)), 0);
}

TEST(DecimalToReal, OtherValidForms) {
  EXPECT_EQ(DecimalToReal("-."), Negate(Int(0)));
  EXPECT_EQ(DecimalToReal(".e5"), Int(0));
  EXPECT_EQ(DecimalToReal("-5.e+2"), Int(-500));
  EXPECT_EQ(DecimalToReal("1e-$10"), Divide(Int(1), Int(10000000000000000)));
  EXPECT_EQ(DecimalToReal("1e+$A"), Int(10000000000));
  EXPECT_EQ(DecimalToReal("2e$0"), Int(2));
  EXPECT_EQ(DecimalToReal("1e4998e"), std::nullopt);
  // A zero mantissa stays zero under the largest scale, so this is no overflow.
  EXPECT_EQ(DecimalToReal("0e4998"), Int(0));
  EXPECT_EQ(DecimalToReal("1e-4998"), Int(0));  // underflow is zero, not an error
  EXPECT_EQ(DecimalToReal("10"), Int(10));
  EXPECT_EQ(DecimalToReal("2.5"), Divide(Int(25), Int(10)));
  EXPECT_EQ(DecimalToReal("0.1"), Divide(Int(1), Int(10)));
  // The digits give 123456 and the scale is 2 - 3 = -1, hence one division by ten.
  EXPECT_EQ(DecimalToReal("123.456e2"), Divide(Int(123456), Int(10)));
  EXPECT_EQ(DecimalToReal("00000000000000000000000000000000000000000000000000000000000000000001"),
            Int(1));
}

// Expected values are given as sign, biased exponent and a 64-bit significand whose top bit is the
// integer bit. For 2^63 - 1 the exponent is 62 and the significand is shifted left by one, so it
// ends in E.
TEST(DecimalToReal, AccumulatesDigitsWithRoundingEachStep) {
  // 19 digits are exact; the 20th step rounds value * 10 + digit to 64 bits.
  EXPECT_EQ(DecimalToReal("9223372036854775807"),
            (Extended{false, 16383 + 62, 0xFFFFFFFFFFFFFFFEULL}));
  // 2^64 - 1 still fits 64 bits; 2^64 + 1 is a tie between 2^64 and 2^64 + 2: the even one.
  EXPECT_EQ(DecimalToReal("18446744073709551615"), (Extended{false, 16383 + 63, ~0ULL}));
  // Before the last digit the value is 1844674407370955161. Ten times that is still below 2^64 and
  // exact, so only adding the 7 rounds.
  EXPECT_EQ(DecimalToReal("18446744073709551617"), (Extended{false, 16383 + 64, 1ULL << 63}));
  EXPECT_EQ(DecimalToReal("18446744073709551619"),
            (Extended{false, 16383 + 64, (1ULL << 63) | 2}));  // 2^64 + 3: tie, up to + 4
}

// --- The same algorithm in long double --------------------------------------------------

struct RandomToken {
  // The token as written. The other fields hold the same number in parts, so the host side needs
  // no parser.
  std::string text;
  bool negative = false;
  std::string digits;  // before and after the point, in order
  int fraction_digits = 0;
  int exponent = 0;
};

// Builds only tokens that fit the grammar, so a rejection in the cross-check can only come from
// overflow.
RandomToken MakeRandomToken(std::mt19937_64& rng) {
  RandomToken t;
  switch (rng() % 3) {
    case 0:
      break;
    case 1:
      t.text += '+';
      break;
    default:
      t.text += '-';
      t.negative = true;
      break;
  }
  auto digits = [&](int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  // Up to 25 digits on each side, more than 64 bits can hold, so that rounding during accumulation
  // is exercised.
  const std::string before = digits(static_cast<int>(rng() % 26));
  // With no digits in front the point is forced, because a token needs one or the other.
  const bool point = before.empty() || rng() % 3 != 0;
  const std::string after = point ? digits(static_cast<int>(rng() % 26)) : "";
  t.text += before;
  if (point) t.text += '.' + after;
  t.digits = before + after;
  t.fraction_digits = static_cast<int>(after.size());
  const unsigned exponent_kind = static_cast<unsigned>(rng() % 8);
  if (exponent_kind > 0) {
    if (exponent_kind < 5) {
      t.exponent = static_cast<int>(rng() % 81) - 40;  // mostly ordinary values
    } else {
      t.exponent = static_cast<int>(rng() % 9997) - 4998;  // the whole range: over-, underflow
    }
    t.text += rng() % 2 ? 'e' : 'E';
    if (rng() % 4 == 0) {
      char hex[16];
      // The minus sign goes before the dollar sign, so the magnitude is printed on its own: -26
      // becomes "-$1A".
      const unsigned magnitude = static_cast<unsigned>(std::abs(t.exponent));
      std::snprintf(hex, sizeof hex, "%s$%X", t.exponent < 0 ? "-" : "", magnitude);
      t.text += hex;
    } else {
      if (t.exponent >= 0 && rng() % 2) t.text += '+';
      t.text += std::to_string(t.exponent);
    }
  }
  return t;
}

std::optional<long double> HostDecimalToReal(const RandomToken& t) {
  volatile long double value = 0.0L;
  // Repeats the multiply and add per digit of DecimalToReal. A correctly rounded conversion of the
  // whole token could differ in the last bits.
  for (char c : t.digits) value = value * 10.0L + static_cast<long double>(c - '0');
  long double result = test_support::HostScaleByPowerOfTen(value, t.exponent - t.fraction_digits);
  if (t.negative) result = -result;
  if (std::isinf(result)) return std::nullopt;
  return result;
}

TEST(HostCrossCheck, DecimalTokensMatchTheSameAlgorithmInX87) {
  if (!test_support::HostHasExtendedLongDouble()) {
    GTEST_SKIP() << "the host long double is not the x87 64-bit-significand format";
  }
  // The fixed seed gives the same tokens on every run, so a failure can be repeated.
  std::mt19937_64 rng(314159);
  int failures = 0, rejected = 0, zero = 0, subnormal = 0;
  for (int i = 0; i < 200000; ++i) {
    const RandomToken t = MakeRandomToken(rng);
    const std::optional<Extended> mine = DecimalToReal(t.text);
    const std::optional<long double> host = HostDecimalToReal(t);
    std::optional<Extended> reference;
    if (host) reference = test_support::FromHost(*host);
    if (!reference)
      ++rejected;
    else if (reference->IsZero())
      ++zero;
    else if (reference->exponent == 0)
      ++subnormal;
    // Comparing the optionals also catches a token that only one side rejects. All mismatches are
    // counted, but only the first ten are printed.
    if (mine != reference && ++failures <= 10) {
      ADD_FAILURE() << t.text << ": " << (mine ? "value" : "rejected") << " vs host "
                    << (reference ? "value" : "rejected");
    }
  }
  EXPECT_EQ(failures, 0);
  // These minimums make sure the random tokens really reached overflow, zero and subnormal
  // results; without them the test could pass with those cases untried.
  EXPECT_GT(rejected, 300);
  EXPECT_GT(zero, 300);
  EXPECT_GT(subnormal, 10);
}

}  // namespace
}  // namespace testlib
