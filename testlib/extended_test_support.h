// Test-only helpers for the cross-checks against the host: the host's long double, where it is the
// x87 double-extended format, serves as an independent reference for the software arithmetic.
// Nothing outside the *_test.cpp files includes this header.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "testlib/extended.h"
#include "testlib/real6.h"

namespace testlib::test_support {

// True when long double is the 80-bit format with the x87 byte layout (significand in bytes
// 0..7, then sign and exponent) and its operations round to 64 bits, as on Linux x86.
inline bool HostHasExtendedLongDouble() {
  if constexpr (std::numeric_limits<long double>::digits != 64 ||
                std::numeric_limits<long double>::max_exponent != 16384 ||
                sizeof(long double) < 10) {
    return false;
  } else {
    const long double minus_three = -3.0L;
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &minus_three, sizeof bytes);
    static constexpr unsigned char kExpected[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC0};
    if (std::memcmp(bytes, kExpected, 10) != 0) return false;
    // The precision control must be at 64 bits: 1 + 2^-63 is not 1.
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-63L;
    volatile long double sum = one + tiny;
    return sum != one;
  }
}

inline long double ToHost(const Extended& e) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &e.significand, 8);  // little-endian host, checked above
  const std::uint16_t top = static_cast<std::uint16_t>(e.exponent | (e.negative ? 0x8000 : 0));
  std::memcpy(bytes + 8, &top, 2);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

inline Extended FromHost(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof x);
  Extended e;
  std::memcpy(&e.significand, bytes, 8);
  std::uint16_t top;
  std::memcpy(&top, bytes + 8, 2);
  e.negative = (top & 0x8000) != 0;
  e.exponent = static_cast<std::uint16_t>(top & 0x7FFF);
  return e;
}

// The power-of-ten rule carried out in long double. The constants are the
// compiler's correctly rounded literals, independent of the table in extended.cpp.
inline long double HostScaleByPowerOfTen(long double value, int n) {
  // Only spelled out where long double has the x87 range: elsewhere (where the test is
  // skipped) the larger literals would not even compile on some hosts.
  // clang-format off
  static constexpr long double kPowers[10] = {
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
      1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L,
#endif
  };
  // clang-format on
  static constexpr long double kSmall[8] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L};
  while (n > 4096) {
    value *= kPowers[9];
    n -= 4096;
  }
  while (n < -4096) {
    value /= kPowers[9];
    n += 4096;
  }
  if (n == 0) return value;
  const int m = n < 0 ? -n : n;
  long double power = kSmall[m % 8];
  for (int k = 0; k < 10; ++k) {
    if (((m / 8) >> k) & 1) power *= kPowers[k];
  }
  return n > 0 ? value * power : value / power;
}

// A random extended operand: mostly normal values with biased exponents in [low, high], some
// with short significands (so that exact results and ties occur), some subnormal, a few zero.
inline Extended RandomExtended(std::mt19937_64& rng, int low, int high) {
  Extended e;
  e.negative = (rng() & 1) != 0;
  std::uint64_t significand = rng() | (std::uint64_t{1} << 63);
  const unsigned kind = static_cast<unsigned>(rng() % 16);
  if (kind < 4) significand &= ~std::uint64_t{0} << (rng() % 64);  // a short significand
  if (rng() % 64 == 0) {                                           // a signed zero now and then
    e.significand = 0;
    return e;
  }
  if (kind == 15) {  // subnormal
    e.exponent = 0;
    e.significand = (significand >> 1) >> (rng() % 63);
    if (e.significand == 0) e.significand = 1;
    return e;
  }
  e.exponent = static_cast<std::uint16_t>(low + static_cast<int>(rng() % (high - low + 1)));
  e.significand = significand;
  return e;
}

inline Real6 RandomReal6(std::mt19937_64& rng) {
  Real6 r;
  r.bytes[0] = static_cast<std::uint8_t>(1 + rng() % 255);  // never zero
  const std::uint64_t bits = rng();
  for (int i = 1; i < 6; ++i) r.bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return r;
}

}  // namespace testlib::test_support
