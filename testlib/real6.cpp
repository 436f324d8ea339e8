/*
 * Converts between the six-byte real and the extended real, and builds run times and the limit
 * test on top of that. Arithmetic and comparison are done on extended values; a result is rounded
 * to 40 bits only when ExtendedToReal6 packs it.
 */
#include "testlib/real6.h"

namespace testlib {

namespace {

// Biased extended exponent = biased six-byte exponent + this (-129 + 16383).
constexpr int kExponentOffset = 16254;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;

}  // namespace

Extended Real6ToExtended(Real6 value) {
  const auto& b = value.bytes;
  // Byte 0 alone decides zero, so sign or fraction bits beside it are ignored.
  if (b[0] == 0) return Extended{};
  const std::uint64_t fraction = std::uint64_t{b[1]} | std::uint64_t{b[2]} << 8 |
                                 std::uint64_t{b[3]} << 16 | std::uint64_t{b[4]} << 24 |
                                 std::uint64_t{b[5] & 0x7Fu} << 32;
  Extended result;
  result.negative = (b[5] & 0x80) != 0;
  // For 10, byte 0 is 132, which gives 16386, that is 16383 + 3: 10 is 1.25 * 2^3.
  result.exponent = static_cast<std::uint16_t>(b[0] + kExponentOffset);
  result.significand = std::uint64_t{1} << 63 | fraction << 24;
  return result;
}

std::optional<Real6> ExtendedToReal6(Extended value) {
  int exponent = static_cast<int>(value.exponent) - kExponentOffset;
  if (exponent <= 0) return Real6{};             // zero, subnormals and everything below 2^-128
  if (exponent > 255) return std::nullopt;       // also infinity and not-a-number values
  std::uint64_t kept = value.significand >> 24;  // the leading 40 bits
  kept += (value.significand >> 23) & 1;         // plus the 41st: ties away from zero
  // Rounding can carry all 40 one bits over to 2^40. The significand then restarts at its leading
  // 1 with the exponent one higher, so 2 - 2^-40 becomes 2; at exponent 255 that no longer fits.
  if ((kept >> 40) != 0) {
    kept = std::uint64_t{1} << 39;
    ++exponent;
    if (exponent == 256) return std::nullopt;
  }
  // Drops the leading 1, which leaves bit 39 clear and so byte 5's top bit free for the sign.
  const std::uint64_t fraction = kept & kFractionMask;
  Real6 result;
  result.bytes[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 0; i < 4; ++i) result.bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  result.bytes[5] = static_cast<std::uint8_t>((fraction >> 32) | (value.negative ? 0x80u : 0u));
  return result;
}

Real6 IntegerToReal6(std::int32_t value) {
  return *ExtendedToReal6(ExtendedFromInteger(value));  // 32 bits fit the 40-bit significand
}

Real6 RunTimeOfTicks(std::int32_t ticks) {
  // Multiplying before dividing keeps the product exact, so 91 ticks give exactly 5 seconds.
  const Extended product = Multiply(ExtendedFromInteger(ticks), ExtendedFromInteger(5));  // exact
  const Extended seconds = Divide(product, ExtendedFromInteger(91));
  return *ExtendedToReal6(seconds);  // |seconds| < 1.2e8: always fits
}

bool ExceedsLimit(Real6 run_time, Real6 limit) {
  // Widening to extended loses nothing, so equal times stay equal and only a real excess counts.
  return Compare(Real6ToExtended(run_time), Real6ToExtended(limit)) > 0;
}

}  // namespace testlib
