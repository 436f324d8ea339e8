// Software double-extended arithmetic. Every finite non-zero operand is unpacked to an exact
// pair (significand, exponent) with value = significand * 2^exponent and the significand's
// bit 63 set; the operation forms its exact result (a product), or an exact prefix of it with
// a sticky bit for the rest (a quotient, an aligned sum), in an unsigned __int128; one
// rounding step (RoundPack) then rounds that to 64 bits, nearest with ties to even, with
// gradual underflow to subnormals and overflow to infinity.
//
// Encodings: zero is exponent 0 and significand 0 (either sign); a subnormal is exponent 0
// with a significand below 2^63, worth significand * 2^-16445; a normal value has bit 63 set;
// infinity is exponent 0x7FFF with significand 0x8000000000000000. The only not-a-number value
// made here is the x87 default one (negative, 0x7FFF, 0xC000000000000000), for inf - inf,
// 0 * inf, 0 / 0 and inf / inf, which no path of the harness reaches; any not-a-number operand
// gives that value again.
#include "testlib/extended.h"

#include <algorithm>
#include <array>

namespace testlib {

namespace {

using U128 = unsigned __int128;

constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
// The exponent of a subnormal's least significant bit: 2^(1 - 16383 - 63).
constexpr std::int32_t kMinLsbExponent = 1 - Extended::kBias - 63;  // -16445
// Normal biased exponent = exponent of the least significant bit + kLsbToBiased.
constexpr std::int32_t kLsbToBiased = 63 + Extended::kBias;  // 16446

constexpr Extended kInfinity{false, Extended::kInfinityExponent, kLeadingBit};
constexpr Extended kDefaultNaN{true, Extended::kInfinityExponent, 0xC000000000000000ULL};

// 10^(8 * 2^k) for k = 0..9, rounded to 64 bits (nearest, ties to even). The first two are
// exact. extended_test.cpp recomputes every entry with exact big-integer arithmetic.
constexpr std::array<Extended, 10> kPowersOfTen{{
    {false, 0x4019, 0xBEBC200000000000ULL},  // 10^8
    {false, 0x4034, 0x8E1BC9BF04000000ULL},  // 10^16
    {false, 0x4069, 0x9DC5ADA82B70B59EULL},  // 10^32
    {false, 0x40D3, 0xC2781F49FFCFA6D5ULL},  // 10^64
    {false, 0x41A8, 0x93BA47C980E98CE0ULL},  // 10^128
    {false, 0x4351, 0xAA7EEBFB9DF9DE8EULL},  // 10^256
    {false, 0x46A3, 0xE319A0AEA60E91C7ULL},  // 10^512
    {false, 0x4D48, 0xC976758681750C17ULL},  // 10^1024
    {false, 0x5A92, 0x9E8B3B5DC53D5DE5ULL},  // 10^2048
    {false, 0x7525, 0xC46052028A20979BULL},  // 10^4096
}};
constexpr std::array<std::int64_t, 8> kSmallPowersOfTen{1,     10,     100,     1000,
                                                        10000, 100000, 1000000, 10000000};

bool IsNaN(const Extended& a) {
  return a.exponent == Extended::kInfinityExponent && a.significand != kLeadingBit;
}
bool IsInfinity(const Extended& a) {
  return a.exponent == Extended::kInfinityExponent && a.significand == kLeadingBit;
}

int LeadingZeros64(std::uint64_t x) {
  return x == 0 ? 64 : __builtin_clzll(x);
}

int HighestBit128(U128 x) {  // x != 0
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 127 - LeadingZeros64(high);
  return 63 - LeadingZeros64(static_cast<std::uint64_t>(x));
}

// A finite non-zero value as significand * 2^exponent, the significand normalised (bit 63 set).
struct Unpacked {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};

Unpacked Unpack(const Extended& a) {
  Unpacked u{a.negative, 0, a.significand};
  if (a.exponent == 0) {
    u.exponent = kMinLsbExponent;
  } else {
    u.exponent = static_cast<std::int32_t>(a.exponent) - kLsbToBiased;
  }
  const int shift = LeadingZeros64(u.significand);  // non-zero only for subnormals
  u.significand <<= shift;
  u.exponent -= shift;
  return u;
}

Extended SignedZero(bool negative) {
  return Extended{negative, 0, 0};
}

Extended SignedInfinity(bool negative) {
  Extended r = kInfinity;
  r.negative = negative;
  return r;
}

// Shifts `mag` right by `shift` >= 1 bits and rounds to nearest, ties to even. `sticky` says
// that the exact value lies strictly above `mag` by less than one unit of its last bit.
U128 ShiftRightRound(U128 mag, int shift, bool sticky) {
  U128 kept = 0;
  bool round = false;
  if (shift > 128) {
    sticky = sticky || mag != 0;
  } else {
    round = ((mag >> (shift - 1)) & 1) != 0;
    if (shift > 1) sticky = sticky || (mag & ((U128{1} << (shift - 1)) - 1)) != 0;
    kept = shift == 128 ? 0 : mag >> shift;
  }
  if (round && (sticky || (kept & 1) != 0)) ++kept;
  return kept;
}

// Rounds the value (mag + s) * 2^exponent to the extended format, where s = 0 when `sticky` is
// false and 0 < s < 1 when it is true. `sticky` may only be set when the rounding drops at least
// one bit of `mag` (mag has more than 64 significant bits, or the result is subnormal and the
// shift is at least 1): every caller guarantees that.
Extended RoundPack(bool negative, std::int32_t exponent, U128 mag, bool sticky) {
  if (mag == 0) return SignedZero(negative);
  const std::int32_t top = exponent + HighestBit128(mag);
  std::int32_t lsb = std::max(top - 63, kMinLsbExponent);
  const std::int32_t shift = lsb - exponent;
  U128 kept;
  if (shift <= 0) {
    kept = mag << -shift;  // at most 64 significant bits: exact
  } else {
    kept = ShiftRightRound(mag, shift, sticky);
  }
  if ((kept >> 64) != 0) {  // rounded up to 2^64
    kept >>= 1;
    ++lsb;
  }
  const auto significand = static_cast<std::uint64_t>(kept);
  if (significand == 0) return SignedZero(negative);
  if ((significand & kLeadingBit) == 0) return Extended{negative, 0, significand};  // subnormal
  const std::int32_t biased = lsb + kLsbToBiased;
  if (biased >= Extended::kInfinityExponent) return SignedInfinity(negative);
  return Extended{negative, static_cast<std::uint16_t>(biased), significand};
}

// Magnitude order of two finite non-zero canonical values, or infinities: -1, 0, 1.
int CompareMagnitude(const Extended& a, const Extended& b) {
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
  return 0;
}

}  // namespace

Extended ExtendedFromInteger(std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return RoundPack(negative, 0, magnitude, false);  // exact: at most 64 bits
}

Extended Negate(Extended a) {
  a.negative = !a.negative;
  return a;
}

Extended Add(Extended a, Extended b) {
  if (IsNaN(a) || IsNaN(b)) return kDefaultNaN;
  if (IsInfinity(a) || IsInfinity(b)) {
    if (IsInfinity(a) && IsInfinity(b) && a.negative != b.negative) return kDefaultNaN;
    return IsInfinity(a) ? a : b;
  }
  if (a.IsZero() && b.IsZero()) return SignedZero(a.negative && b.negative);
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    std::swap(x, y);  // now |x| >= |y|
  }
  // 62 guard bits below the significands, and room for the carry of a sum at bit 126.
  const U128 big = U128{x.significand} << 62;
  U128 small = U128{y.significand} << 62;
  const std::int64_t distance = static_cast<std::int64_t>(x.exponent) - y.exponent;
  bool sticky = false;
  if (distance >= 128) {
    sticky = small != 0;
    small = 0;
  } else if (distance > 0) {
    sticky = (small & ((U128{1} << distance) - 1)) != 0;  // only when distance > 62
    small >>= distance;
  }
  U128 mag;
  if (x.negative == y.negative) {
    mag = big + small;  // exact value mag + s, 0 <= s < 1
  } else {
    // The exact value is big - small - s with 0 < s < 1 when sticky: (mag + (1 - s)).
    mag = big - small - (sticky ? 1 : 0);
    if (mag == 0) return SignedZero(false);  // exact cancellation gives +0
  }
  return RoundPack(x.negative, x.exponent - 62, mag, sticky);
}

Extended Multiply(Extended a, Extended b) {
  const bool negative = a.negative != b.negative;
  if (IsNaN(a) || IsNaN(b)) return kDefaultNaN;
  if (IsInfinity(a) || IsInfinity(b)) {
    if (a.IsZero() || b.IsZero()) return kDefaultNaN;
    return SignedInfinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return SignedZero(negative);
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  return RoundPack(negative, x.exponent + y.exponent, U128{x.significand} * y.significand, false);
}

Extended Divide(Extended a, Extended b) {
  const bool negative = a.negative != b.negative;
  if (IsNaN(a) || IsNaN(b)) return kDefaultNaN;
  if (IsInfinity(a)) return IsInfinity(b) ? kDefaultNaN : SignedInfinity(negative);
  if (IsInfinity(b)) return SignedZero(negative);
  if (b.IsZero()) return a.IsZero() ? kDefaultNaN : SignedInfinity(negative);
  if (a.IsZero()) return SignedZero(negative);
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  // 2^63 <= both significands < 2^64, so the quotient of x * 2^64 has 64 or 65 bits; one more
  // step of long division makes it 65 or 66 bits, with the remainder as the sticky bit.
  const U128 numerator = U128{x.significand} << 64;
  U128 quotient = numerator / y.significand;
  U128 remainder = numerator % y.significand;
  remainder <<= 1;
  quotient <<= 1;
  if (remainder >= y.significand) {
    remainder -= y.significand;
    quotient |= 1;
  }
  return RoundPack(negative, x.exponent - y.exponent - 65, quotient, remainder != 0);
}

int Compare(Extended a, Extended b) {
  if (a.IsZero() && b.IsZero()) return 0;
  if (a.IsZero()) return b.negative ? 1 : -1;
  if (b.IsZero()) return a.negative ? -1 : 1;
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  const int magnitude = CompareMagnitude(a, b);
  return a.negative ? -magnitude : magnitude;
}

Extended RoundToInteger(Extended a) {
  if (!a.IsFinite() || a.IsZero()) return a;
  const Unpacked u = Unpack(a);
  if (u.exponent >= 0) return a;                        // already an integer
  if (u.exponent < -64) return SignedZero(a.negative);  // below one half
  const U128 kept = ShiftRightRound(u.significand, -u.exponent, false);
  return RoundPack(a.negative, 0, kept, false);  // kept <= 2^63: exact
}

std::uint64_t ToUnsigned(Extended a) {
  if (a.IsZero() || !a.IsFinite()) return 0;
  const Unpacked u = Unpack(a);
  if (u.exponent >= 0) return u.exponent == 0 ? u.significand : 0;  // 2^64 and above: none
  if (u.exponent < -63) return 0;
  return u.significand >> -u.exponent;
}

Extended ScaleByPowerOfTen(Extended value, int n) {
  const Extended& largest = kPowersOfTen.back();  // 10^4096
  // Zero, infinity and not-a-number values are fixed points of every step.
  auto fixed = [](const Extended& v) { return v.IsZero() || !v.IsFinite(); };
  while (n > 4096 && !fixed(value)) {
    value = Multiply(value, largest);
    n -= 4096;
  }
  while (n < -4096 && !fixed(value)) {
    value = Divide(value, largest);
    n += 4096;
  }
  if (n == 0 || fixed(value)) return value;
  const int m = n < 0 ? -n : n;  // |n| <= 4096 here
  Extended power = ExtendedFromInteger(kSmallPowersOfTen[m % 8]);
  const int eighths = m / 8;
  for (int k = 0; k < static_cast<int>(kPowersOfTen.size()); ++k) {
    if ((eighths >> k) & 1) power = Multiply(power, kPowersOfTen[k]);
  }
  return n > 0 ? Multiply(value, power) : Divide(value, power);
}

}  // namespace testlib
