// The extended real: an IEEE 754 double-extended value (64-bit significand with its leading
// bit explicit, 15-bit exponent, bias 16383) carried out in software, so that every result is
// the same bytes on every host and under every compiler flag. Each operation rounds to 64
// significant bits, to nearest with ties to even.
#pragma once

#include <cstdint>

namespace testlib {

struct Extended {
  bool negative = false;
  std::uint16_t exponent = 0;     // biased; 0 for zero (and subnormals), 0x7FFF for infinity
  std::uint64_t significand = 0;  // leading bit explicit for normal values

  static constexpr std::uint16_t kBias = 16383;
  static constexpr std::uint16_t kInfinityExponent = 0x7FFF;

  bool IsZero() const { return significand == 0; }
  bool IsFinite() const { return exponent != kInfinityExponent; }
  friend bool operator==(const Extended&, const Extended&) = default;
};

// Exact for every 64-bit integer magnitude.
Extended ExtendedFromInteger(std::int64_t value);

Extended Add(Extended a, Extended b);
Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);
Extended Negate(Extended a);

// -1, 0 or 1 as a is below, equal to or above b; +0 and -0 are equal.
int Compare(Extended a, Extended b);

// Rounds to an integer value, to nearest with ties to even.
Extended RoundToInteger(Extended a);

// The integer value of an integral `a` with 0 <= a < 2^64.
std::uint64_t ToUnsigned(Extended a);

// Scales `value` by 10^n with the power-of-ten rule: steps of the rounded constant 10^4096
// while |n| > 4096, then one multiplication or division by a power P built from 10^(|n| mod 8)
// and the rounded constants 10^(8 * 2^k) for the set bits k of |n| div 8.
Extended ScaleByPowerOfTen(Extended value, int n);

}  // namespace testlib
