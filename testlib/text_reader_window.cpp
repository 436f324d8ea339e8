#include "testlib/text_reader_window.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace testlib::text_reader_detail {

WindowMasks ScanWindowByBytes(const unsigned char* bytes) {
  WindowMasks masks{0, 0, 0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const unsigned char byte = bytes[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (byte <= 0x20 && byte != kEndOfFileMark) masks.blanks |= bit;
    if (byte >= '0' && byte <= '9') masks.digits |= bit;
    if (byte == '+' || byte == '-') masks.signs |= bit;
    if (byte == '-') masks.minus |= bit;
    if (byte == '\r' || byte == '\n') masks.line_ends |= bit;
  }
  return masks;
}

#ifdef TESTLIB_WINDOW_AVX2
bool ProcessorHasAvx2() {
  __builtin_cpu_init();
  // Every processor with AVX2 also counts leading zeros.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
#endif

std::size_t FindWindowTokens(const unsigned char* bytes, std::size_t data, WindowTokens& found) {
#ifdef TESTLIB_WINDOW_AVX2
  static const bool avx2 = ProcessorHasAvx2();
  if (avx2) return avx2::FindWindowTokens(bytes, data, found);
#endif
  return sse2::FindWindowTokens(bytes, data, found);
}

WindowMasks ScanWindow(const unsigned char* bytes) {
#ifdef TESTLIB_WINDOW_AVX2
  static const bool avx2 = ProcessorHasAvx2();
  if (avx2) return avx2::ScanWindow(bytes);
#endif
  return sse2::ScanWindow(bytes);
}

LineEnds CountLineEnds(const unsigned char* bytes, std::size_t size, bool after_cr) {
  if (size == 0) return {0, 0};
  std::uint64_t count = bytes[0] == '\r' || (bytes[0] == '\n' && !after_cr);
  std::size_t i = 1;  // from here on the byte before each one is in the range
#ifdef __SSE2__
  // Four 16-byte steps at a time; the counts gather in byte lanes, added up before any lane
  // can pass 255.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (i + 64 <= size) {
    __m128i lanes = _mm_setzero_si128();
    for (int rounds = 0; rounds < 63 && i + 64 <= size; ++rounds, i += 64) {
      for (int step = 0; step < 64; step += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(bytes + i + step);
        const __m128i chunk = _mm_loadu_si128(at);
        const __m128i before =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + step - 1));
        const __m128i crs = _mm_cmpeq_epi8(chunk, cr);
        const __m128i lfs = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(chunk, lf));
        lanes = _mm_sub_epi8(lanes, _mm_or_si128(crs, lfs));
      }
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < size; ++i) {
    count += bytes[i] == '\r' || (bytes[i] == '\n' && bytes[i - 1] != '\r');
  }
  // The last line end is near the end in a file of lines; a long line is passed once.
  std::size_t last = size;
#ifdef __SSE2__
  for (; last >= 16; last -= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + last - 16));
    const auto found = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf))));
    if (found != 0) return {count, last - 16 + 32 - std::countl_zero(found)};
  }
#endif
  while (last > 0 && bytes[last - 1] != '\r' && bytes[last - 1] != '\n') --last;
  return {count, last};
}

void BlockCursor::Reset() {
  next_ = 0;
  filled_ = 0;
  block_offset_ = 0;
  count_ = line_count_ = taken_ = 0;
  counted_ = 0;
  after_cr_ = false;
  line_ = 1;
  line_offset_ = 0;
  token_ = kNoToken;
  token_line_ = 0;
  token_column_ = 0;
  std::memset(bytes_ + kFront, 0, kBack);
}

void BlockCursor::Close() {
  Settle();
  CountTo(next_);
  block_offset_ += next_;
  next_ = 0;
  filled_ = 0;
  counted_ = 0;
}

unsigned char* BlockCursor::StartRefill() {
  Settle();
  CountTo(filled_);
  block_offset_ += filled_;
  next_ = 0;
  filled_ = 0;
  counted_ = 0;
  return bytes_ + kFront;
}

void BlockCursor::Filled(std::size_t count) {
  filled_ = count;
  std::memset(bytes_ + kFront + count, 0, kBack);
}

BlockCursor::LineColumn BlockCursor::LineColumnAt(std::size_t at) const {
  const std::size_t token = taken_ != 0 ? WindowTokenStart(taken_ - 1) : token_;
  CountLinesTo(std::min(at, token));
  const LineEnds ends = CountLineEnds(bytes_ + kFront + counted_, at - counted_, after_cr_);
  const std::uint64_t line_offset =
      ends.last_line_start != 0 ? block_offset_ + counted_ + ends.last_line_start : line_offset_;
  return {line_ + ends.count, block_offset_ + at - line_offset + 1};
}

void BlockCursor::CountLinesTo(std::size_t to) const {
  if (to == counted_) return;
  const LineEnds ends = CountLineEnds(bytes_ + kFront + counted_, to - counted_, after_cr_);
  line_ += ends.count;
  if (ends.last_line_start != 0) line_offset_ = block_offset_ + counted_ + ends.last_line_start;
  after_cr_ = bytes_[kFront + to - 1] == '\r';
  counted_ = to;
}

void BlockCursor::CountTo(std::size_t to) {
  if (token_ != kNoToken && token_ <= to) {
    CountLinesTo(token_);
    token_line_ = line_;
    token_column_ = block_offset_ + token_ - line_offset_ + 1;
    token_ = kNoToken;
  }
  CountLinesTo(to);
}

std::size_t BlockCursor::WindowTokenStart(std::size_t k) const {
  std::size_t start = window_ + tokens_.ends[k];
  while (start > window_ && kByteClass[bytes_[kFront + start - 1]] == kToken) --start;
  return start;
}

BlockCursor::LineColumn BlockCursor::TokenLineColumn() const {
  if (taken_ != 0) return LineColumnAt(WindowTokenStart(taken_ - 1));
  if (token_ != kNoToken) return LineColumnAt(token_);
  if (token_line_ == 0) return PositionLineColumn();
  return {token_line_, token_column_};
}

BlockCursor::LineColumn BlockCursor::PositionLineColumn() const {
  return LineColumnAt(next_);
}

void BlockCursor::Rescan() {
  Settle();
  count_ = FindWindowTokens(bytes_ + kFront + next_, filled_ - next_, tokens_);
  line_count_ = tokens_.line_count;
  taken_ = 0;
  window_ = next_;
}

}  // namespace testlib::text_reader_detail
