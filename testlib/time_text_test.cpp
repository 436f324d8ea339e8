/*
 * Pins the exact bytes of the time text, first with fixed rows and then by a second route. The
 * inputs are built from raw Real6 bytes, decimal tokens or tick counts, and Text turns each result
 * into a string for comparison. Rounding cases call ComposeTimeText directly with chosen digits. A
 * sweep over the exponents reads the text back as a number, and the last test repeats the
 * calculation in the host's long double and compares whole strings.
 */
#include "testlib/time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "testlib/decimal.h"
#include "testlib/extended_test_support.h"
#include "testlib/time_text_digits.h"

namespace testlib {
namespace {

// Byte 0 is the exponent biased by 129, bytes 1 to 5 hold a 39-bit fraction with the low byte
// first, and the top bit of byte 5 is the sign. So 0x83 with 0x20 in byte 5 is 1.25 * 2^2 = 5.
Real6 Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
            std::uint8_t b5) {
  return Real6{{b0, b1, b2, b3, b4, b5}};
}

std::string Text(Real6 value) {
  // The array has no terminating zero, so the string is built from its two ends.
  const TimeText text = RealText23(value);
  return std::string(text.begin(), text.end());
}

std::string Text(const TimeText& text) {
  return std::string(text.begin(), text.end());
}

// The token must parse and fit a Real6, because both results are dereferenced without a check.
Real6 FromToken(const char* token) {
  return *ExtendedToReal6(*DecimalToReal(token));
}

struct Row {
  const char* what;
  Real6 value;
  Real6 bytes;
  const char* text;
};

TEST(RealText23, EveryRowOfTheTable) {
  // The tick rows follow ticks * 5 / 91, so 91 ticks give exactly 5. One tick has no exact binary
  // form, hence ...450512 where the true quotient goes on ...450549. Checking bytes and text
  // separately shows whether the conversion or the formatting broke.
  const Row rows[] = {
      {"-1 (initial)", IntegerToReal6(-1), Bytes(0x81, 0, 0, 0, 0, 0x80),
       "-1.00000000000000E+0000"},
      {"status -2", IntegerToReal6(-2), Bytes(0x82, 0, 0, 0, 0, 0x80), "-2.00000000000000E+0000"},
      {"0 ticks", RunTimeOfTicks(0), Bytes(0, 0, 0, 0, 0, 0), " 0.00000000000000E+0000"},
      {"1 tick", RunTimeOfTicks(1), Bytes(0x7C, 0x0E, 0xE1, 0x10, 0x0E, 0x61),
       " 5.49450549450512E-0002"},
      {"18 ticks", RunTimeOfTicks(18), Bytes(0x80, 0x30, 0xFD, 0xD2, 0x2F, 0x7D),
       " 9.89010989011149E-0001"},
      {"19 ticks", RunTimeOfTicks(19), Bytes(0x81, 0xA0, 0x05, 0x5A, 0xA0, 0x05),
       " 1.04395604395540E+0000"},
      {"91 ticks", RunTimeOfTicks(91), Bytes(0x83, 0, 0, 0, 0, 0x20), " 5.00000000000000E+0000"},
      {"182 ticks", RunTimeOfTicks(182), Bytes(0x84, 0, 0, 0, 0, 0x20), " 1.00000000000000E+0001"},
      {"200 ticks", RunTimeOfTicks(200), Bytes(0x84, 0xD3, 0x2F, 0xFD, 0xD2, 0x2F),
       " 1.09890109890111E+0001"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.value, row.bytes) << row.what;
    EXPECT_EQ(Text(row.value), row.text) << row.what;
  }
}

TEST(RealText23, ZeroIsNeverNegative) {
  // A zero exponent byte means zero whatever the sign and fraction bits hold, so both must be
  // ignored.
  EXPECT_EQ(Text(Bytes(0, 0, 0, 0, 0, 0x80)), " 0.00000000000000E+0000");
  EXPECT_EQ(Text(Bytes(0, 0x12, 0x34, 0x56, 0x78, 0xFF)), " 0.00000000000000E+0000");
  EXPECT_EQ(Text(FromToken("-0")), " 0.00000000000000E+0000");
}

// A Real6 carries 40 significant bits, about twelve decimal digits. The digits after those show
// the stored value and not the token: 1e20 is stored slightly low and prints as
// 9.99999999999486E+0019, while 1e10 is exact.
TEST(RealText23, FourExponentDigitsBeyondNine) {
  EXPECT_EQ(Text(FromToken("1e-10")), " 1.00000000000008E-0010");
  EXPECT_EQ(Text(FromToken("1e10")), " 1.00000000000000E+0010");
  EXPECT_EQ(Text(FromToken("-1e-20")), "-9.99999999999918E-0021");
  EXPECT_EQ(Text(FromToken("1e20")), " 9.99999999999486E+0019");
  EXPECT_EQ(Text(FromToken("1.7e38")), " 1.70000000000002E+0038");
  EXPECT_EQ(Text(FromToken("1e-38")), " 1.00000000000024E-0038");
  EXPECT_EQ(Text(FromToken("123.456")), " 1.23456000000006E+0002");
  EXPECT_EQ(Text(FromToken("0.1")), " 1.00000000000023E-0001");
  EXPECT_EQ(Text(Bytes(0x01, 0, 0, 0, 0, 0)), " 2.93873587705572E-0039");  // 2^-128
  EXPECT_EQ(Text(Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)), " 1.70141183460314E+0038");
  EXPECT_EQ(Text(Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)), "-1.70141183460314E+0038");
  EXPECT_EQ(Text(RunTimeOfTicks(2147483647)), " 1.17993606978027E+0008");
}

// No Real6 value has fifteen leading nines followed by a 16th digit of 5 or more (the nearest,
// just below 10^-28, prints as 9.99999999999997E-0029), so the carry is tested on the digit step.
TEST(RealText23, FifteenNinesCarryIntoTheExponent) {
  using time_text_detail::ComposeTimeText;
  // Dropping three digits leaves fifteen nines, and the sixteenth digit 5 rounds them to 10^15.
  // That is reset to 10^14 and the exponent goes from 0 to 1.
  EXPECT_EQ(Text(ComposeTimeText(false, 999999999999999500ULL, 0)), " 1.00000000000000E+0001");
  EXPECT_EQ(Text(ComposeTimeText(false, 999999999999999499ULL, 0)), " 9.99999999999999E+0000");
  // The carry lifts the exponent from -1 to 0, and zero takes a plus sign.
  EXPECT_EQ(Text(ComposeTimeText(true, 999999999999999999ULL, -1)), "-1.00000000000000E+0000");
  EXPECT_EQ(Text(ComposeTimeText(false, 999999999999999700ULL, 9)), " 1.00000000000000E+0010");
  EXPECT_EQ(Text(ComposeTimeText(false, 999999999999999500ULL, -10)), " 1.00000000000000E-0009");
  // Half up on the sixteenth digit, with a carry through some nines.
  EXPECT_EQ(Text(ComposeTimeText(false, 123459999999999500ULL, 3)), " 1.23460000000000E+0003");
  // Only the sixteenth digit decides: it is 4 here, and the 99 after it does not round it up
  // first.
  EXPECT_EQ(Text(ComposeTimeText(false, 123459999999999499ULL, 3)), " 1.23459999999999E+0003");
  EXPECT_EQ(Text(RunTimeOfTicks(0)), Text(ComposeTimeText(false, 0, 0)));
  // This and the next row are neighbouring Real6 values, one apart in the lowest fraction byte, so
  // no value lies between them to reach the carry.
  EXPECT_EQ(Text(Bytes(0x23, 0x83, 0xF2, 0xB5, 0x87, 0x7D)), " 9.99999999999997E-0029");
  EXPECT_EQ(Text(Bytes(0x23, 0x84, 0xF2, 0xB5, 0x87, 0x7D)), " 1.00000000000092E-0028");
}

// The correction by ten leaves 18 digits for every exponent: the extreme significands of every
// binade give a leading digit 1..9 and a text that reads back as the value.
TEST(RealText23, EveryBinadeGivesEighteenDigits) {
  // Starts at 1 because exponent byte 0 is zero, which has no leading digit in 1..9.
  for (int e = 1; e <= 255; ++e) {
    for (const std::uint64_t fraction :
         {std::uint64_t{0}, (std::uint64_t{1} << 39) - 1, std::uint64_t{0x4D104D427D},
          std::uint64_t{0x1A209A84FB}}) {
      Real6 r;
      r.bytes[0] = static_cast<std::uint8_t>(e);
      // The fractions are all below 2^39, so the sign bit in byte 5 stays clear.
      for (int i = 0; i < 5; ++i) r.bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
      const std::string text = Text(r);
      ASSERT_EQ(text.size(), 23u);
      ASSERT_GE(text[1], '1') << e;
      ASSERT_LE(text[1], '9') << e;
      // The divisor is 2^39, and a double holds the 40-bit significand exactly.
      const double value =
          std::ldexp(1.0 + static_cast<double>(fraction) / 549755813888.0, e - 129);
      const double read = std::strtod(text.c_str(), nullptr);
      // Rounding to fifteen digits alone can move the value by 5e-15 relative to it, when the
      // leading digit is 1, so the tolerance has to be wider than that.
      ASSERT_NEAR(read / value, 1.0, 1e-14) << text;
    }
  }
}

// --- The same algorithm in long double --------------------------------------------------

std::string HostRealText23(Real6 r) {
  if (r.bytes[0] == 0) return " 0.00000000000000E+0000";
  std::uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= std::uint64_t{r.bytes[1 + i]} << (8 * i);
  // Byte 5 also brought in the sign as bit 39, which must not count as fraction.
  fraction &= (std::uint64_t{1} << 39) - 1;
  const bool negative = (r.bytes[5] & 0x80) != 0;
  const long double a =
      std::ldexp(1.0L + static_cast<long double>(fraction) / 0x1p39L, r.bytes[0] - 129);
  const int e2 = std::ilogb(a);
  // The estimate of the decimal exponent can be one too low. For 10, e2 is 3 and 3 * 19728 / 65536
  // is 0.90, so d is 0 and s becomes 10^18; the division below then gives 10^17 and d = 1. Floor
  // matters for negative e2, where truncation would round towards zero.
  int d = static_cast<int>(std::floor(e2 * 19728 / 65536.0));
  volatile long double s = std::rint(test_support::HostScaleByPowerOfTen(a, 17 - d));
  if (s >= 1e18L) {
    s = std::rint(s / 10.0L);
    ++d;
  }
  char digits[32];
  // The padding to 18 places keeps the sixteenth digit at index 15.
  std::snprintf(digits, sizeof digits, "%018llu", static_cast<unsigned long long>(s));
  unsigned long long first15 = std::strtoull(std::string(digits, 15).c_str(), nullptr, 10);
  if (digits[15] >= '5') ++first15;
  if (first15 == 1000000000000000ULL) {
    first15 = 100000000000000ULL;
    ++d;
  }
  char text[32];
  const std::string f = std::to_string(first15);
  std::snprintf(text, sizeof text, "%c%c.%sE%c%04d", negative ? '-' : ' ', f[0], f.c_str() + 1,
                d < 0 ? '-' : '+', std::abs(d));
  return text;
}

// The result means something only where long double has a 64-bit significand, which holds the
// 18-digit integers exactly; other hosts skip.
TEST(HostCrossCheck, TimeTextsMatchTheSameAlgorithmInX87) {
  if (!test_support::HostHasExtendedLongDouble()) {
    GTEST_SKIP() << "the host long double is not the x87 64-bit-significand format";
  }
  // The fixed seed makes a mismatch repeatable.
  std::mt19937_64 rng(271828);
  int failures = 0;
  for (int i = 0; i < 200000; ++i) {
    Real6 r = test_support::RandomReal6(rng);
    if (i % 4 == 0) r = RunTimeOfTicks(static_cast<std::int32_t>(rng() % 2000000));
    const std::string mine = Text(r);
    const std::string host = HostRealText23(r);
    // Each mismatch is counted, but only the first ten are printed.
    if (mine != host && ++failures <= 10) ADD_FAILURE() << mine << " vs host " << host;
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace testlib
