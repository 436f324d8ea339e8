#include "testlib/real6.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string_view>

#include "testlib/decimal.h"
#include "testlib/extended_test_support.h"

namespace testlib {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

Real6 Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
            std::uint8_t b5) {
  return Real6{{b0, b1, b2, b3, b4, b5}};
}

// A token the way the harness reads a time limit: DecimalToReal, then ExtendedToReal6.
std::optional<Real6> TokenToReal6(std::string_view token) {
  const std::optional<Extended> value = DecimalToReal(token);
  if (!value) {
    ADD_FAILURE() << "token rejected: " << token;
    return std::nullopt;
  }
  return ExtendedToReal6(*value);
}

// Biased extended exponent of a six-byte exponent e6.
std::uint16_t ExtendedExponent(int e6) {
  return static_cast<std::uint16_t>(e6 + 16254);
}

TEST(Real6, BytesOfTheWorkedTokens) {
  EXPECT_EQ(TokenToReal6("10"), Bytes(0x84, 0x00, 0x00, 0x00, 0x00, 0x20));
  EXPECT_EQ(TokenToReal6("2.5"), Bytes(0x82, 0x00, 0x00, 0x00, 0x00, 0x20));
  EXPECT_EQ(TokenToReal6("5"), Bytes(0x83, 0x00, 0x00, 0x00, 0x00, 0x20));
  EXPECT_EQ(TokenToReal6("0.1"), Bytes(0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C));
  EXPECT_EQ(TokenToReal6("-1"), Bytes(0x81, 0x00, 0x00, 0x00, 0x00, 0x80));
}

TEST(Real6, ConvertsToExtendedExactly) {
  EXPECT_EQ(Real6ToExtended(Bytes(0x84, 0, 0, 0, 0, 0x20)), ExtendedFromInteger(10));
  EXPECT_EQ(Real6ToExtended(Bytes(0x81, 0, 0, 0, 0, 0x80)), ExtendedFromInteger(-1));
  // The 39 fraction bits land right below the leading 1, followed by 24 zero bits.
  EXPECT_EQ(Real6ToExtended(Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)),
            (Extended{false, ExtendedExponent(255), 0xFFFFFFFFFF000000ULL}));
  EXPECT_EQ(Real6ToExtended(Bytes(0x01, 0x01, 0, 0, 0, 0x80)),
            (Extended{true, ExtendedExponent(1), kTop | (std::uint64_t{1} << 24)}));
  // Exponent byte 0 is zero whatever the other bytes hold.
  EXPECT_EQ(Real6ToExtended(Bytes(0x00, 0x12, 0x34, 0x56, 0x78, 0xFF)), Extended{});
}

TEST(Real6, IntegersAreExact) {
  EXPECT_EQ(IntegerToReal6(0), Bytes(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(IntegerToReal6(1), Bytes(0x81, 0, 0, 0, 0, 0));
  EXPECT_EQ(IntegerToReal6(-1), Bytes(0x81, 0, 0, 0, 0, 0x80));
  EXPECT_EQ(IntegerToReal6(-2), Bytes(0x82, 0, 0, 0, 0, 0x80));
  EXPECT_EQ(IntegerToReal6(5), Bytes(0x83, 0, 0, 0, 0, 0x20));
  EXPECT_EQ(IntegerToReal6(std::numeric_limits<std::int32_t>::min()),
            Bytes(0xA0, 0, 0, 0, 0, 0x80));
  // 2^31 - 1: exponent 129 + 30, the 30 bits below the leading 1 at the top of the fraction.
  EXPECT_EQ(IntegerToReal6(std::numeric_limits<std::int32_t>::max()),
            Bytes(0x9F, 0x00, 0xFE, 0xFF, 0xFF, 0x7F));
  std::mt19937_64 rng(5);
  for (int i = 0; i < 100000; ++i) {
    const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()) >> (rng() % 32));
    ASSERT_EQ(Real6ToExtended(IntegerToReal6(v)), ExtendedFromInteger(v)) << v;
  }
}

TEST(ExtendedToReal6, TooLargeIsEmpty) {
  EXPECT_EQ(ExtendedToReal6(*DecimalToReal("1e39")), std::nullopt);
  EXPECT_EQ(ExtendedToReal6(*DecimalToReal("1.8e38")), std::nullopt);
  EXPECT_EQ(ExtendedToReal6(*DecimalToReal("-1.8e38")), std::nullopt);
  EXPECT_EQ(ExtendedToReal6(*DecimalToReal("1.7e38")), Bytes(0xFF, 0x67, 0x3C, 0x9E, 0xC9, 0x7F));
  EXPECT_EQ(ExtendedToReal6(Extended{false, 0x7FFF, kTop}), std::nullopt);  // infinity
  EXPECT_EQ(ExtendedToReal6(Extended{false, ExtendedExponent(256), kTop}), std::nullopt);
}

TEST(ExtendedToReal6, LargestValueThatFits) {
  // 40 one bits and a 41st bit of 0: (2 - 2^-39) * 2^126.
  const Extended largest{false, ExtendedExponent(255), 0xFFFFFFFFFF7FFFFFULL};
  EXPECT_EQ(ExtendedToReal6(largest), Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F));
  EXPECT_EQ(ExtendedToReal6(Negate(largest)), Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF));
  // With the 41st bit set the carry raises E6 to 256: too large.
  EXPECT_EQ(ExtendedToReal6(Extended{false, ExtendedExponent(255), 0xFFFFFFFFFF800000ULL}),
            std::nullopt);
  EXPECT_EQ(ExtendedToReal6(Extended{true, ExtendedExponent(255), 0xFFFFFFFFFF800000ULL}),
            std::nullopt);
}

TEST(ExtendedToReal6, BelowTwoToTheMinus128IsZero) {
  const Real6 zero = Bytes(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(ExtendedToReal6(Extended{false, ExtendedExponent(1), kTop}),
            Bytes(0x01, 0, 0, 0, 0, 0));  // 2^-128 itself
  // Just below 2^-128, even though rounding to 40 bits would reach it: no rounding is tried.
  EXPECT_EQ(ExtendedToReal6(Extended{false, ExtendedExponent(0), ~std::uint64_t{0}}), zero);
  EXPECT_EQ(ExtendedToReal6(Extended{true, ExtendedExponent(0), ~std::uint64_t{0}}), zero);
  EXPECT_EQ(ExtendedToReal6(Extended{false, 1, kTop}), zero);   // smallest normal extended
  EXPECT_EQ(ExtendedToReal6(Extended{false, 0, 12345}), zero);  // subnormal extended
  EXPECT_EQ(ExtendedToReal6(Extended{true, 0, 0}), zero);       // -0 drops the sign
  EXPECT_EQ(ExtendedToReal6(*DecimalToReal("1e-39")), zero);
  EXPECT_EQ(ExtendedToReal6(*DecimalToReal("3e-39")), Bytes(0x01, 0xFF, 0x27, 0x1E, 0xAB, 0x02));
}

TEST(ExtendedToReal6, FortyFirstBitRoundsTiesAwayFromZero) {
  const std::uint16_t e = ExtendedExponent(0x81);  // values in [1, 2)
  // 41st bit clear: truncated whatever follows.
  EXPECT_EQ(ExtendedToReal6(Extended{false, e, 0x80000000007FFFFFULL}), Bytes(0x81, 0, 0, 0, 0, 0));
  // An exact tie on an even 40-bit value still rounds up (ties to even would not).
  EXPECT_EQ(ExtendedToReal6(Extended{false, e, 0x8000000000800000ULL}),
            Bytes(0x81, 0x01, 0, 0, 0, 0));
  EXPECT_EQ(ExtendedToReal6(Extended{true, e, 0x8000000000800000ULL}),
            Bytes(0x81, 0x01, 0, 0, 0, 0x80));
  EXPECT_EQ(ExtendedToReal6(Extended{false, e, 0x8000000001800000ULL}),
            Bytes(0x81, 0x02, 0, 0, 0, 0));
  // The carry out of 40 bits raises the exponent: 2 - 2^-40 becomes 2.
  EXPECT_EQ(ExtendedToReal6(Extended{false, e, 0xFFFFFFFFFF800000ULL}), Bytes(0x82, 0, 0, 0, 0, 0));
  EXPECT_EQ(ExtendedToReal6(Extended{true, e, 0xFFFFFFFFFFFFFFFFULL}),
            Bytes(0x82, 0, 0, 0, 0, 0x80));
  // The carry into byte 5.
  EXPECT_EQ(ExtendedToReal6(Extended{false, e, 0x80FFFFFFFF800000ULL}),
            Bytes(0x81, 0, 0, 0, 0, 0x01));
}

TEST(Real6, RoundTripsThroughExtended) {
  std::mt19937_64 rng(6);
  for (int i = 0; i < 200000; ++i) {
    const Real6 r = test_support::RandomReal6(rng);
    const std::optional<Real6> back = ExtendedToReal6(Real6ToExtended(r));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(*back, r);
  }
}

TEST(RunTimeOfTicks, IsFiveNinetyFirstsPerTick) {
  EXPECT_EQ(RunTimeOfTicks(0), Bytes(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(RunTimeOfTicks(91), IntegerToReal6(5));
  EXPECT_EQ(RunTimeOfTicks(182), IntegerToReal6(10));
  EXPECT_EQ(RunTimeOfTicks(1), Bytes(0x7C, 0x0E, 0xE1, 0x10, 0x0E, 0x61));
  // The largest tick counts fit easily.
  EXPECT_EQ(RunTimeOfTicks(std::numeric_limits<std::int32_t>::max()),
            Bytes(0x9B, 0x4C, 0xDF, 0x10, 0x0E, 0x61));
  EXPECT_EQ(RunTimeOfTicks(std::numeric_limits<std::int32_t>::min()),
            Bytes(0x9B, 0x0E, 0xE1, 0x10, 0x0E, 0xE1));
}

TEST(ExceedsLimit, EqualIsWithinTheLimit) {
  const Real6 five = IntegerToReal6(5);
  EXPECT_FALSE(ExceedsLimit(RunTimeOfTicks(91), five));
  EXPECT_TRUE(ExceedsLimit(RunTimeOfTicks(92), five));
  EXPECT_FALSE(ExceedsLimit(RunTimeOfTicks(90), five));
  // The same with the limit read from a token, as the contest description gives it.
  EXPECT_FALSE(ExceedsLimit(RunTimeOfTicks(91), *TokenToReal6("5")));
  EXPECT_TRUE(ExceedsLimit(RunTimeOfTicks(92), *TokenToReal6("5.0")));
}

TEST(ExceedsLimit, LimitOfOneSecond) {
  const Real6 one = IntegerToReal6(1);
  EXPECT_FALSE(ExceedsLimit(RunTimeOfTicks(18), one));
  EXPECT_TRUE(ExceedsLimit(RunTimeOfTicks(19), one));
  EXPECT_FALSE(ExceedsLimit(RunTimeOfTicks(18), *TokenToReal6("1")));
  EXPECT_TRUE(ExceedsLimit(RunTimeOfTicks(19), *TokenToReal6("1")));
}

TEST(ExceedsLimit, ComparesExactly) {
  const Real6 limit = Bytes(0x81, 0x01, 0, 0, 0, 0);  // 1 + 2^-39
  EXPECT_TRUE(ExceedsLimit(limit, IntegerToReal6(1)));
  EXPECT_FALSE(ExceedsLimit(IntegerToReal6(1), limit));
  EXPECT_FALSE(ExceedsLimit(limit, limit));
  EXPECT_FALSE(ExceedsLimit(IntegerToReal6(-1), IntegerToReal6(0)));
  EXPECT_FALSE(ExceedsLimit(IntegerToReal6(0), Bytes(0, 0, 0, 0, 0, 0x80)));
  EXPECT_TRUE(ExceedsLimit(IntegerToReal6(0), IntegerToReal6(-2)));
}

}  // namespace
}  // namespace testlib
