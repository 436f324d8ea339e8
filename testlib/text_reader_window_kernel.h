// The window's short tokens found and converted, over the byte lanes of one kernel: on x86-64
// once for every processor (text_reader_window_sse2.cpp) and once with AVX2 and BMI
// (text_reader_window_avx2.cpp), the cursor picking one when it first needs it, and everywhere
// once in 64-bit words (text_reader_window_portable.cpp), the kernel of every other processor.
// The including file names the namespace in WINDOW_KERNEL and includes the header of its lanes
// (text_reader_window_x86_lanes.h, text_reader_window_word_lanes.h) first: Lanes, Load, Splat,
// Equal, AtMost, Subtract, Or, AndNot, MoveMask, CountMarked and LaneSum, and where the lanes
// convert four tokens at a time, WINDOW_FOUR_TOKEN_GROUPS with FourTokenValues,
// FourUnsignedValues, UnsignedValue and kUnsignedWindowLoop. The rules are those of
// text_reader_window.h, stated there.
#pragma once

#include <algorithm>
#include <cstring>

#include "testlib/text_reader_window.h"
#include "testlib/text_reader_window_words.h"

namespace testlib::text_reader_detail::WINDOW_KERNEL {

namespace {

// The bits of the lanes' top bits, moved to window byte `at` on.
std::uint64_t Bits(Lanes lanes, std::size_t at) {
  return std::uint64_t{MoveMask(lanes)} << at;
}

[[gnu::always_inline]] inline WindowMasks Scan(const unsigned char* bytes) {
  WindowMasks masks{0, 0, 0, 0, 0};
  for (std::size_t at = 0; at < 64; at += sizeof(Lanes)) {
    const Lanes chunk = Load(bytes + at);
    const Lanes low = AtMost(chunk, 0x20);
    const Lanes mark = Equal(chunk, Splat(kEndOfFileMark));
    const Lanes value = Subtract(chunk, Splat('0'));
    const Lanes digit = AtMost(value, 9);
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
        lanes = CountMarked(lanes, Or(crs[k], AndNot(after_line_end, lfs[k])));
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

#ifndef WINDOW_FOUR_TOKEN_GROUPS
// Without vector conversions the digits combine in a 64-bit register; windows of unsigned
// numbers, nearly always of at most four digits, have a loop of their own with the shorter
// conversion.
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
#ifdef WINDOW_FOUR_TOKEN_GROUPS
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
#ifdef WINDOW_FOUR_TOKEN_GROUPS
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
