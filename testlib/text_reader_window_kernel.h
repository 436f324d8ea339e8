// The window's short tokens found and converted: compiled once for every x86-64 processor
// (text_reader_window_sse2.cpp) and once with AVX2 and BMI (text_reader_window_avx2.cpp); the
// cursor picks one when it first needs it. The including file names the namespace in
// WINDOW_KERNEL. The rules are those of text_reader_window.h, stated there.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "testlib/text_reader_window.h"

namespace testlib::text_reader_detail::WINDOW_KERNEL {

namespace {

// The eight bytes from `bytes` on, the first lowest.
std::uint64_t LoadEight(const unsigned char* bytes) {
  std::uint64_t eight = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&eight, bytes, sizeof eight);
  } else {
    for (int i = 0; i < 8; ++i) eight |= std::uint64_t{bytes[i]} << (8 * i);
  }
  return eight;
}

// The value of the one to eight decimal digits in the high bytes of `eight`, the last digit in
// the highest byte, negated when `negative`. The digits combine in pairs, fours and eights.
std::int32_t DecimalValue(std::uint64_t eight, unsigned digits, bool negative) {
  static constexpr std::uint64_t kHighBytes[9] = {0,
                                                  0xFF00000000000000,
                                                  0xFFFF000000000000,
                                                  0xFFFFFF0000000000,
                                                  0xFFFFFFFF00000000,
                                                  0xFFFFFFFFFF000000,
                                                  0xFFFFFFFFFFFF0000,
                                                  0xFFFFFFFFFFFFFF00,
                                                  0xFFFFFFFFFFFFFFFF};
  std::uint64_t number = (eight ^ 0x3030303030303030) & kHighBytes[digits];
  number = (number * (10 * 256 + 1)) >> 8;
  number = ((number & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
  number = ((number & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
  const std::uint64_t sign = negative;
  return static_cast<std::int32_t>((number ^ (0 - sign)) + sign);
}

// As DecimalValue for one to four digits and no sign, one step shorter.
std::int32_t FourDigitValue(std::uint32_t four, unsigned digits) {
  static constexpr std::uint32_t kHighBytes[5] = {0, 0xFF000000, 0xFFFF0000, 0xFFFFFF00,
                                                  0xFFFFFFFF};
  std::uint32_t number = (four ^ 0x30303030) & kHighBytes[digits];
  number = (number * (10 * 256 + 1)) >> 8;
  number = ((number & 0x00FF00FF) * (100 * 65536 + 1)) >> 16;
  return static_cast<std::int32_t>(number);
}

// One vector of byte lanes, as wide as the processor's: the loops below step by its size.
#ifdef __AVX2__
using Lanes = __m256i;
Lanes Load(const unsigned char* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}
Lanes Splat(unsigned char byte) {
  return _mm256_set1_epi8(static_cast<char>(byte));
}
Lanes Equal(Lanes a, Lanes b) {
  return _mm256_cmpeq_epi8(a, b);
}
Lanes Min(Lanes a, Lanes b) {
  return _mm256_min_epu8(a, b);
}
Lanes Subtract(Lanes a, Lanes b) {
  return _mm256_sub_epi8(a, b);
}
Lanes Or(Lanes a, Lanes b) {
  return _mm256_or_si256(a, b);
}
Lanes AndNot(Lanes a, Lanes b) {
  return _mm256_andnot_si256(a, b);
}
std::uint32_t MoveMask(Lanes lanes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
}
std::uint64_t LaneSum(Lanes lanes) {
  const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
  const __m128i halves =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
         static_cast<std::uint64_t>(_mm_extract_epi64(halves, 1));
}
#else
using Lanes = __m128i;
Lanes Load(const unsigned char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}
Lanes Splat(unsigned char byte) {
  return _mm_set1_epi8(static_cast<char>(byte));
}
Lanes Equal(Lanes a, Lanes b) {
  return _mm_cmpeq_epi8(a, b);
}
Lanes Min(Lanes a, Lanes b) {
  return _mm_min_epu8(a, b);
}
Lanes Subtract(Lanes a, Lanes b) {
  return _mm_sub_epi8(a, b);
}
Lanes Or(Lanes a, Lanes b) {
  return _mm_or_si128(a, b);
}
Lanes AndNot(Lanes a, Lanes b) {
  return _mm_andnot_si128(a, b);
}
std::uint32_t MoveMask(Lanes lanes) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(lanes));
}
std::uint64_t LaneSum(Lanes lanes) {
  const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
  return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

// The bits of the lanes' top bits, moved to window byte `at` on.
std::uint64_t Bits(Lanes lanes, std::size_t at) {
  return std::uint64_t{MoveMask(lanes)} << at;
}

[[gnu::always_inline]] inline WindowMasks Scan(const unsigned char* bytes) {
  WindowMasks masks{0, 0, 0, 0, 0};
  for (std::size_t at = 0; at < 64; at += sizeof(Lanes)) {
    const Lanes chunk = Load(bytes + at);
    const Lanes low = Equal(Min(chunk, Splat(0x20)), chunk);
    const Lanes mark = Equal(chunk, Splat(kEndOfFileMark));
    const Lanes value = Subtract(chunk, Splat('0'));
    const Lanes digit = Equal(Min(value, Splat(9)), value);
    const Lanes minus = Equal(chunk, Splat('-'));
    masks.blanks |= Bits(AndNot(mark, low), at);
    masks.digits |= Bits(digit, at);
    masks.signs |= Bits(Or(minus, Equal(chunk, Splat('+'))), at);
    masks.minus |= Bits(minus, at);
    masks.line_ends |= Bits(Or(Equal(chunk, Splat('\r')), Equal(chunk, Splat('\n'))), at);
  }
  return masks;
}

}  // namespace

WindowMasks ScanWindow(const unsigned char* bytes) {
  return Scan(bytes);
}

LineEnds CountLineEnds(const unsigned char* bytes, std::size_t size, bool after_cr) {
  if (size == 0) return {0, 0};
  const bool line_end_first = bytes[0] == '\r' || bytes[0] == '\n';
  std::uint64_t count = bytes[0] == '\r' || (bytes[0] == '\n' && !after_cr);
  std::size_t i = 1;  // from here on the byte before each one is in the range
  // 64 bytes a step; the counts gather in byte lanes, added up before any lane can pass 255. A
  // step without a line end costs one test, so a long line is passed quickly, and the last step
  // with one is kept for where the last line begins (0: none).
  constexpr std::size_t kStepLanes = 64 / sizeof(Lanes);
  constexpr std::size_t kRounds = 255 / kStepLanes;
  std::size_t last_step = 0;
  while (i + 64 <= size) {
    Lanes lanes = Splat(0);
    for (std::size_t rounds = 0; rounds < kRounds && i + 64 <= size; ++rounds, i += 64) {
      Lanes crs[kStepLanes];
      Lanes lfs[kStepLanes];
      Lanes found = Splat(0);
      for (std::size_t k = 0; k < kStepLanes; ++k) {
        const Lanes chunk = Load(bytes + i + k * sizeof(Lanes));
        crs[k] = Equal(chunk, Splat('\r'));
        lfs[k] = Equal(chunk, Splat('\n'));
        found = Or(found, Or(crs[k], lfs[k]));
      }
      if (MoveMask(found) == 0) continue;
      last_step = i;
      for (std::size_t k = 0; k < kStepLanes; ++k) {
        const Lanes after_line_end = Equal(Load(bytes + i + k * sizeof(Lanes) - 1), Splat('\r'));
        lanes = Subtract(lanes, Or(crs[k], AndNot(after_line_end, lfs[k])));
      }
    }
    count += LaneSum(lanes);
  }
  std::size_t last_line_start = 0;
  for (; i < size; ++i) {
    count += bytes[i] == '\r' || (bytes[i] == '\n' && bytes[i - 1] != '\r');
    if (bytes[i] == '\r' || bytes[i] == '\n') last_line_start = i + 1;
  }
  for (std::size_t at = last_step + 64; last_line_start == 0 && last_step != 0; --at) {
    if (bytes[at - 1] == '\r' || bytes[at - 1] == '\n') last_line_start = at;
  }
  if (last_line_start == 0 && line_end_first) last_line_start = 1;
  return {count, last_line_start};
}

namespace {

#ifdef __AVX2__
// The value of the one to eight digits in the high bytes of `eight`, the last highest. Vector
// multiply-adds combine the digits in pairs, fours and eights, which costs the same for every
// length: one loop serves signed and unsigned windows alike.
constexpr bool kUnsignedWindowLoop = false;
std::int32_t UnsignedValue(std::uint64_t eight, unsigned digits) {
  static constexpr std::uint64_t kDigitBits[9] = {0,
                                                  0x0F00000000000000,
                                                  0x0F0F000000000000,
                                                  0x0F0F0F0000000000,
                                                  0x0F0F0F0F00000000,
                                                  0x0F0F0F0F0F000000,
                                                  0x0F0F0F0F0F0F0000,
                                                  0x0F0F0F0F0F0F0F00,
                                                  0x0F0F0F0F0F0F0F0F};
  const __m128i lanes = _mm_cvtsi64_si128(static_cast<long long>(eight & kDigitBits[digits]));
  const __m128i pairs = _mm_maddubs_epi16(lanes, _mm_set1_epi16(10 + (1 << 8)));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 + (1 << 16)));
  const __m128i packed = _mm_packus_epi32(fours, fours);
  const __m128i eights = _mm_madd_epi16(packed, _mm_set1_epi32(10000 + (1 << 16)));
  return _mm_cvtsi128_si32(eights);
}

// 0xFF in each byte lane that holds a decimal digit, from the lanes' bytes less '0'.
__m256i DigitLanes(__m256i values_of_bytes) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(values_of_bytes, _mm256_set1_epi8(9)), values_of_bytes);
}

// Byte digits combined in pairs, then fours: each 32-bit lane the value of its four bytes,
// the first the highest place.
__m256i FourDigitSums(__m256i digits) {
  const __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(10 + (1 << 8)));
  return _mm256_madd_epi16(pairs, _mm256_set1_epi32(100 + (1 << 16)));
}

// The eight bytes that end at `bytes + ends[k]` in 64-bit lane k.
__m256i FourEights(const unsigned char* bytes, const unsigned (&ends)[4]) {
  const auto eight = [&](int k) { return bytes + ends[k] - 8; };
  const __m128i low = _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(eight(0)))),
                   reinterpret_cast<const double*>(eight(1))));
  const __m128i high = _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(eight(2)))),
                   reinterpret_cast<const double*>(eight(3))));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The values of the four window tokens that end at `bytes + ends[k]`, each of at most seven
// digits, from the eight bytes that end at each: its digits are the bytes after the last there
// that is no digit, and it is negative when that byte is a '-'. So the byte before each token,
// when among those eight, must be no digit.
void FourTokenValues(const unsigned char* bytes, const unsigned (&ends)[4], std::int32_t* values) {
  const __m256i bytes_of_four = FourEights(bytes, ends);
  const __m256i values_of_bytes = _mm256_sub_epi8(bytes_of_four, _mm256_set1_epi8('0'));
  // In each token's eight bytes: every byte up to the last that is no digit, and that byte.
  __m256i before = _mm256_andnot_si256(DigitLanes(values_of_bytes), _mm256_set1_epi8(-1));
  before = _mm256_or_si256(before, _mm256_srli_epi64(before, 8));
  before = _mm256_or_si256(before, _mm256_srli_epi64(before, 16));
  before = _mm256_or_si256(before, _mm256_srli_epi64(before, 32));
  const __m256i sign_place = _mm256_andnot_si256(_mm256_srli_epi64(before, 8), before);
  const __m256i fours = FourDigitSums(_mm256_andnot_si256(before, values_of_bytes));
  const __m256i numbers = _mm256_add_epi64(_mm256_mul_epu32(fours, _mm256_set1_epi64x(10000)),
                                           _mm256_srli_epi64(fours, 32));
  const __m256i minus =
      _mm256_and_si256(_mm256_cmpeq_epi8(bytes_of_four, _mm256_set1_epi8('-')), sign_place);
  const __m256i signed_numbers =
      _mm256_blendv_epi8(_mm256_sub_epi64(_mm256_setzero_si256(), numbers), numbers,
                         _mm256_cmpeq_epi64(minus, _mm256_setzero_si256()));
  const __m256i low_halves =
      _mm256_permutevar8x32_epi32(signed_numbers, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), _mm256_castsi256_si128(low_halves));
}

// The values of four unsigned tokens of one to four digits that end at `bytes + ends[k]`, each
// after a byte that is no digit: the digits after the last such byte among the four before
// each end. Only the high half of each lane is converted, so the bytes before those four count
// for nothing.
void FourUnsignedValues(const unsigned char* bytes, const unsigned (&ends)[4],
                        std::int32_t* values) {
  const __m256i values_of_bytes = _mm256_sub_epi8(FourEights(bytes, ends), _mm256_set1_epi8('0'));
  // In each lane's high half: every byte up to the last that is no digit.
  __m256i before = _mm256_andnot_si256(DigitLanes(values_of_bytes), _mm256_set1_epi8(-1));
  before = _mm256_or_si256(before, _mm256_srli_epi64(before, 8));
  before = _mm256_or_si256(before, _mm256_srli_epi64(before, 16));
  const __m256i fours = FourDigitSums(_mm256_andnot_si256(before, values_of_bytes));
  const __m256i high_halves =
      _mm256_permutevar8x32_epi32(fours, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), _mm256_castsi256_si128(high_halves));
}
#else
// Without SSSE3 the digits combine in a 64-bit register; windows of unsigned numbers, nearly
// always of at most four digits, have a loop of their own with the shorter conversion.
constexpr bool kUnsignedWindowLoop = true;
std::int32_t UnsignedValue(std::uint64_t eight, unsigned digits) {
  return DecimalValue(eight, digits, false);
}
#endif

// The tokens of one window, their ends counted from `base`.
std::size_t WindowTokensAt(const unsigned char* bytes, std::size_t data, std::int32_t* values,
                           std::uint16_t* ends_found, unsigned base) {
  const WindowMasks masks = Scan(bytes);
  const WindowRuns runs = FindRuns(masks, data);
  std::uint64_t ends = runs.ends;
  std::uint64_t left = runs.runs;
  std::size_t count = 0;
  if (kUnsignedWindowLoop && runs.signed_runs == 0) {
    while (left != 0) {
      const unsigned end = static_cast<unsigned>(__builtin_ctzll(ends));
      const unsigned digits = end - static_cast<unsigned>(__builtin_ctzll(left));
      if (digits > 8) break;
      const std::uint64_t eight = LoadEight(bytes + end - 8);
      values[count] = digits <= 4 ? FourDigitValue(static_cast<std::uint32_t>(eight >> 32), digits)
                                  : DecimalValue(eight, digits, false);
      ends_found[count] = static_cast<std::uint16_t>(base + end);
      ++count;
      left &= left - 1;
      ends &= ends - 1;
    }
    return count;
  }
  // One token by itself: false, with nothing taken, when it is too long for the window.
  const auto take_one = [&] {
    const unsigned end = static_cast<unsigned>(__builtin_ctzll(ends));
    const unsigned first = static_cast<unsigned>(__builtin_ctzll(left));
    const unsigned digits = end - first;
    if (digits > 8) return false;
    // Negated as two's complement, by a mask of all ones or none.
    const std::uint32_t negative = static_cast<std::uint32_t>(runs.negative_runs >> first) & 1;
    const auto number =
        static_cast<std::uint32_t>(UnsignedValue(LoadEight(bytes + end - 8), digits));
    values[count] = static_cast<std::int32_t>((number ^ (0 - negative)) + negative);
    ends_found[count] = static_cast<std::uint16_t>(base + end);
    ++count;
    left &= left - 1;
    ends &= ends - 1;
    return true;
  };
#ifdef __AVX2__
  // A group's eight bytes reach back from each token's end, past the window's start when the
  // token ends less than eight bytes in. A blank at the window's start ends every run there, so
  // only a first token that starts at the window's start goes alone (it is not too long).
  if (ends != 0 && kByteClass[bytes[0]] == kToken && __builtin_ctzll(ends) < 8) take_one();
  // Groups of four while no token of the window has eight digits or more (bit i of
  // `long_runs`: bytes i - 7 .. i are digits); the rest go alone.
  std::uint64_t long_runs = masks.digits;
  long_runs &= long_runs << 1;
  long_runs &= long_runs << 2;
  long_runs &= long_runs << 4;
  if (ends != 0 && (long_runs & (~std::uint64_t{0} >> __builtin_clzll(ends))) == 0) {
    unsigned last_end = 0;
    for (int groups = __builtin_popcountll(ends) / 4; groups != 0; --groups) {
      unsigned group_ends[4];
      for (unsigned& end : group_ends) {
        end = static_cast<unsigned>(__builtin_ctzll(ends));
        ends &= ends - 1;
      }
      FourTokenValues(bytes, group_ends, values + count);
      for (const unsigned end : group_ends)
        ends_found[count++] = static_cast<std::uint16_t>(base + end);
      last_end = group_ends[3];
    }
    // The runs of the tokens taken begin before the last one's end.
    left &= ~std::uint64_t{0} << last_end;
  }
#endif
  while (left != 0 && take_one()) {
  }
  return count;
}

}  // namespace

void FindUnsignedTokens(const unsigned char* bytes, UnsignedTokens& found) {
  const WindowMasks masks = Scan(bytes);
  const WindowRuns runs = FindRuns(masks, 64);
  found.ends = UnsignedEndsOf(runs, masks.digits);
  std::uint64_t ends = found.ends;
  std::int32_t* value = found.values;
#ifdef __AVX2__
  // In groups of four, the last group filled up with its first token.
  while (ends != 0) {
    unsigned group_ends[4];
    const unsigned first_end = static_cast<unsigned>(__builtin_ctzll(ends));
    for (unsigned& end : group_ends) {
      end = ends != 0 ? static_cast<unsigned>(__builtin_ctzll(ends)) : first_end;
      ends &= ends - 1;
    }
    FourUnsignedValues(bytes, group_ends, value);
    value += 4;
  }
#else
  for (std::uint64_t left = runs.runs; ends != 0; ends &= ends - 1, left &= left - 1) {
    const unsigned end = static_cast<unsigned>(__builtin_ctzll(ends));
    const unsigned digits = end - static_cast<unsigned>(__builtin_ctzll(left));
    *value++ = FourDigitValue(static_cast<std::uint32_t>(LoadEight(bytes + end - 8) >> 32), digits);
  }
#endif
}

std::size_t FindWindowTokens(const unsigned char* bytes, std::size_t data, WindowTokens& found) {
  std::size_t count = 0;
  unsigned at = 0;
  for (std::size_t window = 0; window < kTokenWindows; ++window) {
    const std::size_t more =
        WindowTokensAt(bytes + at, data - at, found.values + count, found.ends + count, at);
    if (more == 0) break;
    count += more;
    at = found.ends[count - 1];
  }
  return count;
}

}  // namespace testlib::text_reader_detail::WINDOW_KERNEL
