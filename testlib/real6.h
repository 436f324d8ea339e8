// The six-byte real of time limits and run times, and its conversions to and from the
// extended real.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "testlib/extended.h"

namespace testlib {

// Byte 0: biased exponent (bias 129, 0 means zero); bytes 1..4: fraction bits 0..31;
// byte 5: sign in bit 7, fraction bits 32..38 below it. The leading 1 is not stored.
struct Real6 {
  std::array<std::uint8_t, 6> bytes{};
  friend bool operator==(const Real6&, const Real6&) = default;
};

Extended Real6ToExtended(Real6 value);

// Keeps 40 bits, adding the first dropped bit (ties away from zero); values below 2^-128 become
// zero. Empty when the value is too large for six bytes: the caller ends the run with 205.
std::optional<Real6> ExtendedToReal6(Extended value);

Real6 IntegerToReal6(std::int32_t value);

// Run time in seconds of a tick count, 91 ticks to 5 seconds: t * 5 exactly, then / 91
// rounded to 64 bits, then to six bytes.
Real6 RunTimeOfTicks(std::int32_t ticks);

// The time-limit test: true only when `run_time` is strictly greater than `limit`.
bool ExceedsLimit(Real6 run_time, Real6 limit);

}  // namespace testlib
