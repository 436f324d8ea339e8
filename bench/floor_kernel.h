// The integer-summing parser of the floor, compiled once for baseline x86-64 (SSE2 masks, SWAR
// conversion) and once for processors with AVX2 (32-byte masks, SSSE3 conversion); bench_floor
// picks one at run time. The including file defines FLOOR_KERNEL to name its namespace.
//
// A number is a run of decimal digits, negative when a '-' comes right before it. Every run
// starts at a set bit of digits & ~(digits << 1) in a 64-byte window, so no run's position
// waits on the conversion of the run before it. A run of up to seven digits converts from one
// eight-byte load; a longer one, rare in the benchmark's files, is added up digit by digit.
//
// Invariants: `bytes` holds `size` bytes of data followed by 72 zeros, and no run of digits or
// '-' ends at bytes[size - 1] unless the file ends there, so that a run never goes on in the
// next block.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace FLOOR_KERNEL {

inline std::uint64_t Eight(const unsigned char* bytes) {
  std::uint64_t eight;
  std::memcpy(&eight, bytes, sizeof eight);
  return eight;
}

struct Masks {
  std::uint64_t digits;
  std::uint64_t minus;
};

inline Masks Scan(const unsigned char* bytes) {
  Masks masks{0, 0};
#ifdef __AVX2__
  for (int half = 0; half < 2; ++half) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * half));
    const __m256i value = _mm256_sub_epi8(chunk, _mm256_set1_epi8('0'));
    const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(value, _mm256_set1_epi8(9)), value);
    const __m256i minus = _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('-'));
    masks.digits |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(digit))}
                    << (32 * half);
    masks.minus |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(minus))}
                   << (32 * half);
  }
#else
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * quarter));
    const __m128i value = _mm_sub_epi8(chunk, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value);
    const __m128i minus = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('-'));
    masks.digits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(digit))}
                    << (16 * quarter);
    masks.minus |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(minus))}
                   << (16 * quarter);
  }
#endif
  return masks;
}

// The value of the `length` (1..7) digits at the low end of `eight`, the first lowest.
inline std::int64_t ShortRun(std::uint64_t eight, unsigned length) {
#ifdef __SSSE3__
  // Lane i of the shuffle takes digit i - (8 - length), or zero before the first digit.
  static constexpr std::uint64_t kAlign[8] = {
      0x8080808080808080, 0x0080808080808080, 0x0100808080808080, 0x0201008080808080,
      0x0302010080808080, 0x0403020100808080, 0x0504030201008080, 0x0605040302010080};
  const __m128i digits =
      _mm_sub_epi8(_mm_cvtsi64_si128(static_cast<long long>(eight)), _mm_set1_epi8('0'));
  const __m128i aligned =
      _mm_shuffle_epi8(digits, _mm_cvtsi64_si128(static_cast<long long>(kAlign[length])));
  const __m128i pairs = _mm_maddubs_epi16(aligned, _mm_set1_epi16(0x010A));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(fours));
  return static_cast<std::int64_t>((both & 0xFFFFFFFF) * 10000 + (both >> 32));
#else
  std::uint64_t number = (eight ^ 0x3030303030303030) << (8 * (8 - length));
  number = (number * (10 * 256 + 1)) >> 8;
  number = ((number & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
  number = ((number & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
  return static_cast<std::int64_t>(number);
#endif
}

std::uint64_t SumBlock(const unsigned char* bytes, std::size_t size) {
  std::uint64_t sum = 0;
  std::uint64_t previous_digits = 0;  // bit 63: the byte before the window is a digit
  std::uint64_t previous_minus = 0;
  for (std::size_t window = 0; window < size; window += 64) {
    const Masks masks = Scan(bytes + window);
    const std::uint64_t digits = masks.digits;
    // Bit i: byte i - 1 of the window, so a run or sign from the window before carries over.
    const std::uint64_t digits_before = (digits << 1) | (previous_digits >> 63);
    const std::uint64_t minus_before = (masks.minus << 1) | (previous_minus >> 63);
    for (std::uint64_t starts = digits & ~digits_before; starts != 0; starts &= starts - 1) {
      const unsigned at = static_cast<unsigned>(std::countr_zero(starts));
      const unsigned char* const run = bytes + window + at;
      const std::uint64_t eight = Eight(run);
      const std::uint64_t values = eight ^ 0x3030303030303030;
      const std::uint64_t others = ((values + 0x7676767676767676) | values) & 0x8080808080808080;
      std::int64_t value;
      if (others != 0) {
        value = ShortRun(eight, static_cast<unsigned>(std::countr_zero(others)) / 8);
      } else {
        value = 0;
        for (const unsigned char* digit = run; *digit - 0x30u < 10; ++digit) {
          value = value * 10 + (*digit - '0');
        }
      }
      const std::uint64_t negative = (minus_before >> at) & 1;
      sum += (static_cast<std::uint64_t>(value) ^ (0 - negative)) + negative;
    }
    previous_digits = digits;
    previous_minus = masks.minus;
  }
  return sum;
}

}  // namespace FLOOR_KERNEL
