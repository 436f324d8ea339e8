// The window's short tokens found and converted: compiled once for every x86-64 processor
// (text_reader_window_sse2.cpp) and once with AVX2 and BMI (text_reader_window_avx2.cpp); the
// cursor picks one when it first needs it. The including file names the namespace in
// WINDOW_KERNEL. The rules are those of text_reader_window.h, stated there.
#pragma once

#include <immintrin.h>

#include <algorithm>

#include "testlib/text_reader_window.h"

namespace testlib::text_reader_detail::WINDOW_KERNEL {

namespace {

#ifdef __AVX2__
std::uint64_t Bits(__m256i bytes, int half) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes))} << (32 * half);
}
#else
std::uint64_t Bits(__m128i bytes, int quarter) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(bytes))} << (16 * quarter);
}
#endif

WindowMasks Scan(const unsigned char* bytes) {
  WindowMasks masks{0, 0, 0, 0, 0};
#ifdef __AVX2__
  for (int half = 0; half < 2; ++half) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * half));
    const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(chunk, _mm256_set1_epi8(0x20)), chunk);
    const __m256i mark = _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(kEndOfFileMark));
    const __m256i value = _mm256_sub_epi8(chunk, _mm256_set1_epi8('0'));
    const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(value, _mm256_set1_epi8(9)), value);
    const __m256i minus = _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('-'));
    const __m256i sign = _mm256_or_si256(minus, _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('+')));
    masks.blanks |= Bits(_mm256_andnot_si256(mark, low), half);
    masks.digits |= Bits(digit, half);
    masks.signs |= Bits(sign, half);
    masks.minus |= Bits(minus, half);
    masks.line_ends |= Bits(_mm256_or_si256(_mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\r')),
                                            _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8('\n'))),
                            half);
  }
#else
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * quarter));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(0x20)), chunk);
    const __m128i mark = _mm_cmpeq_epi8(chunk, _mm_set1_epi8(kEndOfFileMark));
    const __m128i value = _mm_sub_epi8(chunk, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value);
    const __m128i minus = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('-'));
    const __m128i sign = _mm_or_si128(minus, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('+')));
    masks.blanks |= Bits(_mm_andnot_si128(mark, low), quarter);
    masks.digits |= Bits(digit, quarter);
    masks.signs |= Bits(sign, quarter);
    masks.minus |= Bits(minus, quarter);
    masks.line_ends |= Bits(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')),
                                         _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
                            quarter);
  }
#endif
  return masks;
}

}  // namespace

WindowMasks ScanWindow(const unsigned char* bytes) {
  return Scan(bytes);
}

namespace {

// The tokens of one window, their ends counted from `base`; `line_count` gets the tokens up to
// and with the first that a line end follows, or kWindowTokens when no line end follows one.
std::size_t WindowTokensAt(const unsigned char* bytes, std::size_t data, std::int32_t* values,
                           std::uint8_t* ends_found, unsigned base, std::size_t& line_count) {
  const WindowRuns runs = FindRuns(Scan(bytes), data);
  std::uint64_t ends = runs.ends;
  std::uint64_t left = runs.runs;
  const std::uint64_t line_ended = runs.line_ended;
  line_count = line_ended == 0 ? kWindowTokens
                               : static_cast<std::size_t>(__builtin_popcountll(
                                     ends & ((line_ended & (0 - line_ended)) - 1))) +
                                     1;
  std::size_t count = 0;
  if (runs.signed_runs == 0) {
    // Unsigned numbers, nearly always of at most four digits.
    while (left != 0) {
      const unsigned end = static_cast<unsigned>(__builtin_ctzll(ends));
      const unsigned digits = end - static_cast<unsigned>(__builtin_ctzll(left));
      if (digits > 8) break;
      const std::uint64_t eight = LoadEight(bytes + end - 8);
      values[count] = digits <= 4 ? FourDigitValue(static_cast<std::uint32_t>(eight >> 32), digits)
                                  : DecimalValue(eight, digits, false);
      ends_found[count] = static_cast<std::uint8_t>(base + end);
      ++count;
      left &= left - 1;
      ends &= ends - 1;
    }
    return count;
  }
  while (left != 0) {
    const unsigned end = static_cast<unsigned>(__builtin_ctzll(ends));
    const unsigned digits = end - static_cast<unsigned>(__builtin_ctzll(left));
    if (digits > 8) break;
    const bool negative = (runs.negative_runs & left & (0 - left)) != 0;
    values[count] = DecimalValue(LoadEight(bytes + end - 8), digits, negative);
    ends_found[count] = static_cast<std::uint8_t>(base + end);
    ++count;
    left &= left - 1;
    ends &= ends - 1;
  }
  return count;
}

}  // namespace

std::size_t FindWindowTokens(const unsigned char* bytes, std::size_t data, WindowTokens& found) {
  std::size_t count = 0;
  found.line_count = kWindowTokens;
  unsigned at = 0;
  for (std::size_t window = 0; window < kTokenWindows; ++window) {
    std::size_t line_count = kWindowTokens;
    const std::size_t more = WindowTokensAt(bytes + at, data - at, found.values + count,
                                            found.ends + count, at, line_count);
    if (found.line_count == kWindowTokens && line_count != kWindowTokens) {
      found.line_count = count + std::min(line_count, more);
    }
    if (more == 0) break;
    count += more;
    at = found.ends[count - 1];
  }
  found.line_count = std::min(found.line_count, count);
  return count;
}

}  // namespace testlib::text_reader_detail::WINDOW_KERNEL
