// The byte lanes of the x86-64 window kernels: SSE2 vectors (text_reader_window_sse2.cpp) or,
// built with AVX2 and BMI, AVX2 ones (text_reader_window_avx2.cpp), and with AVX2 the
// conversion of four tokens at a time in one register. The kernel over them is
// text_reader_window_kernel.h, included after this header.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace testlib::text_reader_detail::WINDOW_KERNEL {

namespace {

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
// Lanes of 0xFF where the byte is at most `most`, 0 elsewhere.
Lanes AtMost(Lanes lanes, unsigned char most) {
  return Equal(Min(lanes, Splat(most)), lanes);
}
// Byte counts, one more in each lane that `marks` marks.
Lanes CountMarked(Lanes counts, Lanes marks) {
  return Subtract(counts, marks);
}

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
// The kernel converts tokens four at a time (FourTokenValues, FourUnsignedValues).
#define WINDOW_FOUR_TOKEN_GROUPS
#endif

}  // namespace

}  // namespace testlib::text_reader_detail::WINDOW_KERNEL
