/*
 * Checks the software extended reals against encodings written out by hand, against powers of ten
 * computed as exact big integers, and against the host's long double where that has the x87
 * format. RoundBigInteger rounds the big integers with plain bit tests and calls none of the
 * arithmetic under test. The random checks give operand pairs from RandomPair to both
 * implementations; ExpectSame compares the results while Coverage tallies the regions reached.
 * EXPECT_EQ on Extended values compares sign, exponent and significand, so a match means the same
 * encoding and not only the same number.
 */
#include "testlib/extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "testlib/extended_test_support.h"

namespace testlib {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

Extended Make(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  return Extended{negative, exponent, significand};
}
Extended Int(std::int64_t v) {
  return ExtendedFromInteger(v);
}
// 2^k for a normal power of two.
Extended PowerOfTwo(int k) {
  // The exponent field is k + 16383, so k = 63 gives 16446; a significand with bit 63 alone stands
  // for 1.0, which leaves exactly 2^k.
  return Make(false, static_cast<std::uint16_t>(16383 + k), kTop);
}

// The last significand bit is worth 2^-16445 both at exponent 1 and in a subnormal, so kMinNormal
// is 2^63 of those units and kMinSubnormal is one. kMaxFinite has all 64 bits set under 0x7FFE,
// the last exponent before infinity.
const Extended kMinNormal = Make(false, 1, kTop);
const Extended kMinSubnormal = Make(false, 0, 1);
const Extended kMaxFinite = Make(false, 0x7FFE, ~std::uint64_t{0});
const Extended kInfinity = Make(false, 0x7FFF, kTop);

// --- exact big integers, for the power-of-ten constants --------------------------------------

struct BigInteger {
  std::vector<std::uint32_t> limbs;  // little-endian, no leading zero limbs
  // Works in place from the low limb up, carrying the high half of each product. Product plus
  // carry is at most (2^32 - 1) * 2^32, so 64 bits hold it. The factor must not be 0, which would
  // leave a zero limb at the top.
  void MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  }
  // Needs a non-zero top limb, because __builtin_clz(0) is undefined. For 10^10 the limbs are
  // 0x540BE400 and 2, so the length is 32 + (32 - 30) = 34.
  int BitLength() const {
    const std::uint32_t top = limbs.back();
    return 32 * static_cast<int>(limbs.size() - 1) + (32 - __builtin_clz(top));
  }
  bool Bit(int i) const {
    if (i < 0 || i / 32 >= static_cast<int>(limbs.size())) return false;
    return ((limbs[i / 32] >> (i % 32)) & 1) != 0;
  }
};

BigInteger PowerOfTenExactly(int n) {
  BigInteger b{{1}};
  for (int i = 0; i < n; ++i) b.MultiplySmall(10);
  return b;
}

// The big integer rounded to 64 bits, nearest with ties to even.
Extended RoundBigInteger(const BigInteger& b) {
  // 10^32 has 107 bits, so the low 43 are dropped and the exponent field becomes 16383 + 106 =
  // 0x4069.
  const int length = b.BitLength();
  const int drop = length > 64 ? length - 64 : 0;
  std::uint64_t significand = 0;
  for (int i = length - 1; i >= drop; --i) significand = significand << 1 | (b.Bit(i) ? 1 : 0);
  int exponent = length - 1;
  if (drop > 0) {
    // The highest dropped bit is worth half a unit of the kept significand, and a set bit anywhere
    // below it makes the rest more than half. With the round bit alone set the value is a tie, and
    // only an odd significand goes up.
    const bool round = b.Bit(drop - 1);
    bool sticky = false;
    for (int i = 0; i < drop - 1; ++i) sticky = sticky || b.Bit(i);
    if (round && (sticky || (significand & 1) != 0)) {
      // Raising an all-ones significand wraps it to 0. The rounded value is then 2^64 units,
      // written as 2^63 with the exponent one higher.
      if (++significand == 0) {
        significand = kTop;
        ++exponent;
      }
    }
  } else {
    // Short values move up until bit 63 is set: 10 is 4 bits long, shifts by 60 and becomes
    // 0xA000000000000000 with exponent 16386. The length is at least 1, so the shift stays below
    // 64.
    significand <<= 64 - length;
  }
  return Make(false, static_cast<std::uint16_t>(16383 + exponent), significand);
}

TEST(PowerOfTenConstants, EqualTheExactPowersRoundedTo64Bits) {
  for (int k = 0; k < 10; ++k) {
    // With n = 8 * 2^k, n mod 8 is 0 and n div 8 has one bit set, so each pass reads a single
    // table entry: k = 4 gives n = 128 and 128 / 8 = 16. The last n, 4096, still takes this path
    // because the stepping loop needs n > 4096.
    const int n = 8 << k;
    // 10^(8 * 2^k) takes P = 1 * constant, and then value 1 * P: both exact.
    EXPECT_EQ(ScaleByPowerOfTen(Int(1), n), RoundBigInteger(PowerOfTenExactly(n))) << "10^" << n;
  }
}

TEST(PowerOfTenConstants, FirstTwoAreExact) {
  EXPECT_EQ(ScaleByPowerOfTen(Int(1), 8), Int(100000000));
  EXPECT_EQ(ScaleByPowerOfTen(Int(1), 16), Int(10000000000000000));
}

// 5^27 takes 63 bits and 5^28 takes 66, so 27 is the last power that fits a 64-bit significand.
// The partial products are smaller powers of ten and exact as well, which is why dividing 10^m by
// its own power gives exactly 1.
TEST(ScaleByPowerOfTen, EveryPowerUpTo27IsExact) {
  for (int m = 0; m <= 27; ++m) {
    const BigInteger exact = PowerOfTenExactly(m);
    ASSERT_LE(exact.BitLength() - m, 64);  // 10^m = 5^m * 2^m
    EXPECT_EQ(ScaleByPowerOfTen(Int(1), m), RoundBigInteger(exact)) << m;
    EXPECT_EQ(ScaleByPowerOfTen(RoundBigInteger(exact), -m), Int(1)) << m;
  }
}

// Every multiplication rounds, so another grouping of the same factors can change the last bit.
// The expected values therefore repeat the exact order of the rule, and a negative n divides twice
// instead of multiplying by a reciprocal.
TEST(ScaleByPowerOfTen, FollowsTheStepsOfTheRule) {
  const Extended c4096 = ScaleByPowerOfTen(Int(1), 4096);
  const Extended c8 = Int(100000000);
  const Extended c16 = Int(10000000000000000);
  const Extended c32 = ScaleByPowerOfTen(Int(1), 32);
  // n = 4096 + 8 * 7 + 3: one step of 10^4096, then P = ((1000 * 10^8) * 10^16) * 10^32.
  const Extended p = Multiply(Multiply(Multiply(Int(1000), c8), c16), c32);
  const Extended three = Int(3);
  EXPECT_EQ(ScaleByPowerOfTen(three, 4096 + 59), Multiply(Multiply(three, c4096), p));
  EXPECT_EQ(ScaleByPowerOfTen(three, -(4096 + 59)), Divide(Divide(three, c4096), p));
  EXPECT_EQ(ScaleByPowerOfTen(three, 0), three);
}

TEST(ScaleByPowerOfTen, OverflowsToInfinityAndUnderflowsToZero) {
  // The largest finite value is about 1.19 * 10^4932, which places 10^4932 just inside the range
  // and 10^4933 outside it.
  EXPECT_FALSE(ScaleByPowerOfTen(Int(1), 4933).IsFinite());
  EXPECT_TRUE(ScaleByPowerOfTen(Int(1), 4932).IsFinite());
  // The second step of 10^4096 already gives infinity, and the loop stops there. Without that exit
  // this call would take more than 500000 steps.
  EXPECT_FALSE(ScaleByPowerOfTen(Int(1), std::numeric_limits<int>::max()).IsFinite());
  EXPECT_TRUE(ScaleByPowerOfTen(Int(1), -4952).IsZero());
  // The quotient is zero after two steps, so the function returns before it reaches -n, which
  // would overflow for the smallest int.
  EXPECT_TRUE(ScaleByPowerOfTen(Int(1), std::numeric_limits<int>::min()).IsZero());
  EXPECT_TRUE(ScaleByPowerOfTen(Int(0), 4000).IsZero());
  const Extended tiny = ScaleByPowerOfTen(Int(1), -4940);  // subnormal
  EXPECT_EQ(tiny.exponent, 0);
  EXPECT_FALSE(tiny.IsZero());
}

// --- integers ---------------------------------------------------------------------------------

TEST(ExtendedFromInteger, IsExactForEvery64BitMagnitude) {
  EXPECT_EQ(Int(0), Make(false, 0, 0));
  EXPECT_EQ(Int(1), Make(false, 16383, kTop));
  EXPECT_EQ(Int(-1), Make(true, 16383, kTop));
  EXPECT_EQ(Int(10), Make(false, 16386, 0xA000000000000000ULL));
  EXPECT_EQ(Int(std::numeric_limits<std::int64_t>::max()),
            Make(false, 16383 + 62, ~std::uint64_t{0} << 1));
  // The magnitude 2^63 does not fit in a signed 64-bit integer, so the conversion must negate in
  // unsigned arithmetic.
  EXPECT_EQ(Int(std::numeric_limits<std::int64_t>::min()), Make(true, 16383 + 63, kTop));
}

// The cases reach each exit of the function: a value whose last bit is worth 1 or more comes back
// unchanged, one below one half becomes a zero of the same sign, and the rest are shifted and
// rounded. One half has a last bit of 2^-64 and still takes the rounding path, where the tie goes
// to 0.
TEST(RoundToInteger, RoundsToNearestWithTiesToEven) {
  const Extended half = Divide(Int(1), Int(2));
  EXPECT_EQ(RoundToInteger(half), Make(false, 0, 0));
  EXPECT_EQ(RoundToInteger(Negate(half)), Make(true, 0, 0));
  EXPECT_EQ(RoundToInteger(Divide(Int(3), Int(2))), Int(2));
  EXPECT_EQ(RoundToInteger(Divide(Int(5), Int(2))), Int(2));
  EXPECT_EQ(RoundToInteger(Divide(Int(-5), Int(2))), Int(-2));
  EXPECT_EQ(RoundToInteger(Divide(Int(7), Int(2))), Int(4));
  EXPECT_EQ(RoundToInteger(Divide(Int(2), Int(3))), Int(1));
  EXPECT_EQ(RoundToInteger(Divide(Int(1), Int(3))), Make(false, 0, 0));
  EXPECT_EQ(RoundToInteger(kMinSubnormal), Make(false, 0, 0));
  // Just above one half: 0.5 + 2^-64.
  EXPECT_EQ(RoundToInteger(Make(false, 16382, kTop | 1)), Int(1));
  EXPECT_EQ(RoundToInteger(Make(false, 16383 + 63, 0xFFFFFFFFFFFFFFFFULL)),
            Make(false, 16383 + 63, 0xFFFFFFFFFFFFFFFFULL));
  // 2^63 - 0.5 rounds to 2^63 (odd neighbour 2^63 - 1 loses the tie).
  EXPECT_EQ(RoundToInteger(Make(false, 16383 + 62, 0xFFFFFFFFFFFFFFFFULL)), PowerOfTwo(63));
  EXPECT_EQ(RoundToInteger(kInfinity), kInfinity);
}

TEST(ToUnsigned, ReadsIntegralValues) {
  EXPECT_EQ(ToUnsigned(Int(0)), 0u);
  EXPECT_EQ(ToUnsigned(Int(1)), 1u);
  // This value has 60 bits, so it is stored shifted up by 4 and must be shifted back down. The
  // next case has its last bit worth 1 and is read without a shift.
  EXPECT_EQ(ToUnsigned(Int(999999999999999999)), 999999999999999999u);
  EXPECT_EQ(ToUnsigned(Make(false, 16383 + 63, ~std::uint64_t{0})), ~std::uint64_t{0});
}

// --- the four operations ----------------------------------------------------------------------

TEST(Arithmetic, SimpleExactResults) {
  EXPECT_EQ(Add(Int(1), Int(1)), Int(2));
  EXPECT_EQ(Add(Int(5), Int(-7)), Int(-2));
  EXPECT_EQ(Multiply(Int(-6), Int(7)), Int(-42));
  EXPECT_EQ(Divide(Int(84), Int(-2)), Int(-42));
  EXPECT_EQ(Divide(Int(455), Int(91)), Int(5));
  EXPECT_EQ(Negate(Int(3)), Int(-3));
}

// Equality of Extended values includes the sign, so these checks tell +0 from -0, unlike Compare,
// which treats them as equal. Exact cancellation gives +0, and a sum of two zeros is negative only
// when both are.
TEST(Arithmetic, SignedZeros) {
  const Extended plus = Make(false, 0, 0);
  const Extended minus = Make(true, 0, 0);
  EXPECT_EQ(Add(Int(3), Int(-3)), plus);
  EXPECT_EQ(Add(minus, minus), minus);
  EXPECT_EQ(Add(plus, minus), plus);
  EXPECT_EQ(Add(minus, Int(2)), Int(2));
  EXPECT_EQ(Multiply(minus, Int(2)), minus);
  EXPECT_EQ(Multiply(Int(-2), plus), minus);
  EXPECT_EQ(Divide(plus, Int(-2)), minus);
  EXPECT_EQ(Negate(plus), minus);
}

TEST(Arithmetic, RoundsToNearestWithTiesToEven) {
  const Extended max_integer = Make(false, 16383 + 63, ~std::uint64_t{0});  // 2^64 - 1
  const Extended half = Divide(Int(1), Int(2));
  EXPECT_EQ(Add(max_integer, half), PowerOfTwo(64));  // tie, odd neighbour loses
  const Extended even = Make(false, 16383 + 63, ~std::uint64_t{0} << 1);  // 2^64 - 2
  EXPECT_EQ(Add(even, half), even);                                       // tie, stays even
  // The addend lies 64 places lower, beyond the 62 guard bits, so its last bit survives only as
  // the sticky flag. Without the flag this sum would look like the tie above and stay even.
  EXPECT_EQ(Add(even, Make(false, 16382, kTop | 1)), max_integer);        // above the tie
  // Tiny addends only round: (2^64 - 2) + 2^-200 is 2^64 - 2; (2^64 - 2) - 2^-200 too.
  EXPECT_EQ(Add(even, PowerOfTwo(-200)), even);
  // Here the addend is shifted out completely. The subtraction borrows 1 for it, which turns the
  // guard bits into all ones, and rounding brings the value back up.
  EXPECT_EQ(Add(even, Negate(PowerOfTwo(-200))), even);
  // 2^64 - 2^-200 rounds up to 2^64; 2^64 - 1/2 - 2^-200 rounds down to 2^64 - 1.
  EXPECT_EQ(Add(PowerOfTwo(64), Negate(PowerOfTwo(-200))), PowerOfTwo(64));
  EXPECT_EQ(Add(Add(PowerOfTwo(64), Negate(half)), Negate(PowerOfTwo(-200))),
            Add(PowerOfTwo(64), Negate(half)));
  // The first set bit of 1/3 is worth 2^-2, hence the exponent 16381. The dropped bits go on as
  // 1010..., more than half a unit, so the last digit A becomes B.
  EXPECT_EQ(Divide(Int(1), Int(3)), Make(false, 16381, 0xAAAAAAAAAAAAAAABULL));
  EXPECT_EQ(Divide(Int(2), Int(3)), Make(false, 16382, 0xAAAAAAAAAAAAAAABULL));
  EXPECT_EQ(Divide(Int(1), Int(10)), Make(false, 16379, 0xCCCCCCCCCCCCCCCDULL));
  // (2^32 + 1)^2 = 2^64 + 2^33 + 1 rounds to 2^64 + 2^33 (below the tie).
  const Extended a = Int((std::int64_t{1} << 32) + 1);
  EXPECT_EQ(Multiply(a, a), Make(false, 16383 + 64, kTop | (std::uint64_t{1} << 32)));
}

TEST(Arithmetic, OverflowGivesInfinity) {
  EXPECT_EQ(Multiply(kMaxFinite, Int(2)), kInfinity);
  EXPECT_EQ(Add(kMaxFinite, kMaxFinite), kInfinity);
  EXPECT_EQ(Divide(kMaxFinite, Divide(Int(1), Int(2))), kInfinity);
  EXPECT_EQ(Multiply(Negate(kMaxFinite), Int(2)), Negate(kInfinity));
  // Half an ulp above the largest finite value rounds (tie, odd) to infinity.
  EXPECT_EQ(Add(kMaxFinite, Make(false, 0x7FFE - 64, kTop)), kInfinity);
  // One exponent lower the addend is a quarter of the last bit's worth, under the tie, and the sum
  // stays finite.
  EXPECT_EQ(Add(kMaxFinite, Make(false, 0x7FFE - 65, kTop)), kMaxFinite);
  EXPECT_EQ(Multiply(kInfinity, Int(-3)), Negate(kInfinity));
  EXPECT_EQ(Divide(kInfinity, Int(3)), kInfinity);
  EXPECT_EQ(Add(kInfinity, Int(3)), kInfinity);
  EXPECT_EQ(Divide(Int(1), Make(false, 0, 0)), kInfinity);
  EXPECT_FALSE(kInfinity.IsZero());
  EXPECT_FALSE(kInfinity.IsFinite());
}

TEST(Arithmetic, GradualUnderflow) {
  const Extended two = Int(2);
  EXPECT_EQ(Divide(kMinNormal, two), Make(false, 0, kTop >> 1));
  EXPECT_EQ(Multiply(Make(false, 0, kTop >> 1), two), kMinNormal);
  EXPECT_EQ(Divide(kMinSubnormal, two), Make(false, 0, 0));                   // tie to even 0
  EXPECT_EQ(Divide(Make(false, 0, 3), two), Make(false, 0, 2));               // 1.5 -> 2
  EXPECT_EQ(Divide(Make(false, 0, 5), two), Make(false, 0, 2));               // 2.5 -> 2
  EXPECT_EQ(Multiply(kMinSubnormal, Divide(Int(3), Int(4))), kMinSubnormal);  // 0.75 -> 1
  EXPECT_EQ(Divide(Negate(kMinSubnormal), Int(3)), Make(true, 0, 0));
  // A subnormal result that rounds up to the smallest normal value.
  EXPECT_EQ(Multiply(Make(false, 1, ~std::uint64_t{0}), Divide(Int(1), two)), kMinNormal);
  // In units of 2^-16445 this is (2^63 - 1) + 1 = 2^63. Bit 63 is now set, so the result must be
  // encoded with exponent 1 and not as a subnormal.
  EXPECT_EQ(Add(Make(false, 0, kTop - 1), kMinSubnormal), kMinNormal);
  EXPECT_EQ(Add(kMinNormal, Negate(kMinSubnormal)), Make(false, 0, kTop - 1));
  // Far below the range: zero.
  EXPECT_TRUE(Multiply(PowerOfTwo(-10000), PowerOfTwo(-10000)).IsZero());
  EXPECT_TRUE(Divide(PowerOfTwo(-10000), PowerOfTwo(10000)).IsZero());
  // Subnormal operands are exact inputs.
  EXPECT_EQ(Multiply(kMinSubnormal, PowerOfTwo(16445)), Int(1));
  EXPECT_EQ(Divide(Make(false, 0, 12345), kMinSubnormal), Int(12345));
}

TEST(Compare, OrdersValues) {
  EXPECT_EQ(Compare(Int(1), Int(2)), -1);
  EXPECT_EQ(Compare(Int(2), Int(1)), 1);
  EXPECT_EQ(Compare(Int(-2), Int(-1)), -1);
  EXPECT_EQ(Compare(Int(-1), Int(1)), -1);
  EXPECT_EQ(Compare(Int(5), Int(5)), 0);
  EXPECT_EQ(Compare(Make(false, 0, 0), Make(true, 0, 0)), 0);
  EXPECT_EQ(Compare(Make(true, 0, 0), kMinSubnormal), -1);
  EXPECT_EQ(Compare(Negate(kMinSubnormal), Make(false, 0, 0)), -1);
  EXPECT_EQ(Compare(kMinSubnormal, kMinNormal), -1);
  EXPECT_EQ(Compare(kMaxFinite, kInfinity), -1);
  EXPECT_EQ(Compare(Negate(kInfinity), Negate(kMaxFinite)), -1);
  // Between 4 and 8 neighbouring values lie 2^-61 apart, so these two differ only in the last
  // significand bit.
  EXPECT_EQ(Compare(Int(7), Add(Int(7), PowerOfTwo(-61))), -1);
}

// --- Cross-check against an x87 long double ------------------------------------------------

constexpr int kCrossCheckCount = 200000;

// How many reference results fell in each region, so the test shows that its operands reach
// underflow and overflow and not only the middle of the range.
struct Coverage {
  int zero = 0, subnormal = 0, infinity = 0, normal = 0;
  void Count(const Extended& r) {
    // Zero has to be tested before the exponent, since zeros and subnormals share exponent 0.
    if (r.IsZero())
      ++zero;
    else if (!r.IsFinite())
      ++infinity;
    else if (r.exponent == 0)
      ++subnormal;
    else
      ++normal;
  }
  void ExpectAllRegions(const char* op) const {
    EXPECT_GT(zero, 100) << op;
    EXPECT_GT(subnormal, 100) << op;
    EXPECT_GT(infinity, 100) << op;
    EXPECT_GT(normal, 100000) << op;
  }
};

void ExpectSame(const Extended& mine, long double host, const Extended& a, const Extended& b,
                const char* op, int* failures, Coverage* coverage) {
  const Extended reference = test_support::FromHost(host);
  coverage->Count(reference);
  // The increment runs only on a mismatch. Reports stop after ten over all three operations
  // together, but counting goes on, so the final check shows the full number.
  if (mine == reference || ++*failures > 10) return;
  ADD_FAILURE() << op << " of (" << a.negative << ", " << std::hex << a.exponent << ", "
                << a.significand << ") and (" << b.negative << ", " << b.exponent << ", "
                << b.significand << "): got (" << mine.negative << ", " << mine.exponent << ", "
                << mine.significand << "), host (" << reference.negative << ", "
                << reference.exponent << ", " << reference.significand << ")";
}

// Operand pairs: a third over the whole range (overflow and underflow; for sums half of these
// near the top of the range), a third near 1, a third near the subnormal boundary (for products
// and quotients one operand small and one large, whose result lands near the boundary); for
// sums, close exponents make cancellation and the sticky alignment path likely.
std::pair<Extended, Extended> RandomPair(std::mt19937_64& rng, bool close) {
  using test_support::RandomExtended;
  switch (rng() % 3) {
    case 0:
      if (close && (rng() & 1) != 0) {  // sums near the top of the range overflow
        return {RandomExtended(rng, 0x7FF0, 0x7FFE), RandomExtended(rng, 0x7FF0, 0x7FFE)};
      }
      return {RandomExtended(rng, 1, 0x7FFE), RandomExtended(rng, 1, 0x7FFE)};
    case 1: {
      const Extended a = RandomExtended(rng, 16383 - 80, 16383 + 80);
      if (!close) return {a, RandomExtended(rng, 16383 - 80, 16383 + 80)};
      // Asking for exponents up to 70 apart goes just past the 64-bit significand, so the pairs
      // range from full overlap to an addend that can affect only the rounding.
      const int low = std::max(1, a.exponent - 70);
      return {a, RandomExtended(rng, low, std::min(0x7FFE, a.exponent + 70))};
    }
    default: {
      if (close) return {RandomExtended(rng, 1, 70), RandomExtended(rng, 1, 70)};
      const Extended a = RandomExtended(rng, 1, 16383);
      const int mirror = 16383 * 2 - a.exponent;
      return {a, RandomExtended(rng, std::max(1, mirror - 70), std::min(0x7FFE, mirror + 70))};
    }
  }
}

TEST(HostCrossCheck, ProductsQuotientsAndSumsMatchX87) {
  if (!test_support::HostHasExtendedLongDouble()) {
    GTEST_SKIP() << "the host long double is not the x87 64-bit-significand format";
  }
  using test_support::ToHost;
  // The fixed seed gives the same generator sequence on each run, so a failure can be repeated.
  std::mt19937_64 rng(20240601);
  int failures = 0;
  Coverage products, quotients, sums;
  for (int i = 0; i < kCrossCheckCount; ++i) {
    auto [a, b] = RandomPair(rng, false);
    // Reading volatile operands keeps the compiler from folding the reference product at compile
    // time, so the host computes it at run time.
    volatile long double x = ToHost(a);
    volatile long double y = ToHost(b);
    ExpectSame(Multiply(a, b), x * y, a, b, "product", &failures, &products);
  }
  for (int i = 0; i < kCrossCheckCount; ++i) {
    // Subtracting from 0x7FFF maps exponents 1 to 0x7FFE onto 0x7FFE to 1, so a normal divisor
    // stays normal. Exponent 0 is left alone because it would turn into the exponent of infinity.
    auto [a, b] = RandomPair(rng, false);
    // A quotient's exponent is the difference: mirror the second operand's exponent.
    if (b.exponent != 0) b.exponent = static_cast<std::uint16_t>(0x7FFF - b.exponent);
    volatile long double x = ToHost(a);
    volatile long double y = ToHost(b);
    ExpectSame(Divide(a, b), x / y, a, b, "quotient", &failures, &quotients);
  }
  for (int i = 0; i < kCrossCheckCount; ++i) {
    auto [a, b] = RandomPair(rng, true);
    // About 3000 of the 200000 pairs take this path. A sum of finite values never underflows to
    // zero, so the zero count required of the sums depends on these pairs.
    if (rng() % 64 == 0) b = Negate(a);  // exact cancellation
    volatile long double x = ToHost(a);
    volatile long double y = ToHost(b);
    ExpectSame(Add(a, b), x + y, a, b, "sum", &failures, &sums);
  }
  EXPECT_EQ(failures, 0);
  products.ExpectAllRegions("products");
  quotients.ExpectAllRegions("quotients");
  sums.ExpectAllRegions("sums");
}

TEST(HostCrossCheck, IntegerConversionAndRoundingMatchX87) {
  if (!test_support::HostHasExtendedLongDouble()) {
    GTEST_SKIP() << "the host long double is not the x87 64-bit-significand format";
  }
  std::mt19937_64 rng(77);
  for (int i = 0; i < 20000; ++i) {
    // The random shift spreads the magnitudes over all widths up to 64 bits; a shift by 63 leaves
    // only 0 or -1.
    const auto v = static_cast<std::int64_t>(rng()) >> (rng() % 64);
    ASSERT_EQ(ExtendedFromInteger(v), test_support::FromHost(static_cast<long double>(v))) << v;
    // The range covers all three exits of RoundToInteger, from values far below one half to values
    // with no fraction bits.
    const Extended a = test_support::RandomExtended(rng, 16383 - 70, 16383 + 70);
    volatile long double x = test_support::ToHost(a);
    // rintl follows the current rounding mode, which by default is nearest with ties to even, the
    // same rule as RoundToInteger.
    ASSERT_EQ(RoundToInteger(a), test_support::FromHost(rintl(x)));
  }
}

}  // namespace
}  // namespace testlib
