/*
 * Routes window scans to the AVX2 kernel when it is built and the processor has it, else to the
 * baseline, and keeps the block cursor's position, lines and columns across refills. A refill runs
 * StartRefill, then Filled; Rescan then converts the tokens at the read position. Lines are
 * counted lazily: location queries count forward from counted_, and EndBlock counts the rest
 * before the block's bytes are replaced.
 */
#include "testlib/text_reader_window.h"

#include <algorithm>

namespace testlib::text_reader_detail {

WindowMasks ScanWindowByBytes(const unsigned char* bytes) {
  WindowMasks masks{0, 0, 0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const unsigned char byte = bytes[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    // 0x1A lies below 0x20, so without the exclusion it would pass as a blank and tokens after it
    // would be taken.
    if (byte <= 0x20 && byte != kEndOfFileMark) masks.blanks |= bit;
    if (byte >= '0' && byte <= '9') masks.digits |= bit;
    if (byte == '+' || byte == '-') masks.signs |= bit;
    if (byte == '-') masks.minus |= bit;
    if (byte == '\r' || byte == '\n') masks.line_ends |= bit;
  }
  return masks;
}

// The kernel that every processor of the target runs.
#ifdef TESTLIB_WINDOW_X86
namespace baseline = sse2;
#else
namespace baseline = portable;
#endif

#ifdef TESTLIB_WINDOW_AVX2
bool ProcessorHasAvx2() {
  static const bool has_avx2 = [] {
    __builtin_cpu_init();
    // Every processor with AVX2 also counts leading zeros.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  }();
  return has_avx2;
}
#endif

std::size_t FindWindowTokens(const unsigned char* bytes, std::size_t data, WindowTokens& found) {
#ifdef TESTLIB_WINDOW_AVX2
  if (ProcessorHasAvx2()) return avx2::FindWindowTokens(bytes, data, found);
#endif
  return baseline::FindWindowTokens(bytes, data, found);
}

void FindUnsignedTokens(const unsigned char* bytes, UnsignedTokens& found) {
#ifdef TESTLIB_WINDOW_AVX2
  if (ProcessorHasAvx2()) return avx2::FindUnsignedTokens(bytes, found);
#endif
  baseline::FindUnsignedTokens(bytes, found);
}

LineEnds CountLineEnds(const unsigned char* bytes, std::size_t size, bool after_cr) {
#ifdef TESTLIB_WINDOW_AVX2
  if (ProcessorHasAvx2()) return avx2::CountLineEnds(bytes, size, after_cr);
#endif
  return baseline::CountLineEnds(bytes, size, after_cr);
}

void BlockCursor::Reset() {
  next_ = 0;
  filled_ = 0;
  block_offset_ = 0;
  count_ = taken_ = 0;
  counted_ = 0;
  after_cr_ = false;
  line_ = 1;
  line_offset_ = 0;
  token_ = kNoToken;
  token_ends_ = false;
  token_line_ = 0;
  token_column_ = 0;
  std::memset(bytes_ + kFront, 0, kBack);
}

void BlockCursor::Close() {
  Settle();
  // Counts only to the read position, so unread bytes do not affect later locations.
  EndBlock(next_);
}

unsigned char* BlockCursor::StartRefill() {
  Settle();
  // Moves the file offset past the whole filled part, so any byte still unread would be skipped.
  EndBlock(filled_);
  return bytes_ + kFront;
}

void BlockCursor::EndBlock(std::size_t end) {
  // Must precede the offset change, because line starts are computed from block_offset_. after_cr_
  // survives, so a CR ending this block still pairs with an LF opening the next.
  CountTo(end);
  block_offset_ += end;
  next_ = 0;
  filled_ = 0;
  counted_ = 0;
}

void BlockCursor::Filled(std::size_t count) {
  filled_ = count;
  std::memset(bytes_ + kFront + count, 0, kBack);
}

BlockCursor::LineColumn BlockCursor::LineColumnAt(std::size_t at) const {
  const std::size_t token = taken_ != 0 ? WindowTokenStart(taken_ - 1) : TokenStart();
  // Stored counting stops at the last token's start, which keeps that token locatable; the stretch
  // beyond it is counted afresh below. With "12\n 34", position 4 has line start 3, hence column
  // 2.
  CountLinesTo(std::min(at, token));
  const LineEnds ends = CountLineEnds(bytes_ + kFront + counted_, at - counted_, after_cr_);
  const std::uint64_t line_offset =
      ends.last_line_start != 0 ? block_offset_ + counted_ + ends.last_line_start : line_offset_;
  return {line_ + ends.count, block_offset_ + at - line_offset + 1};
}

void BlockCursor::CountLinesTo(std::size_t to) const {
  // Also protects after_cr_: at position 0 the byte before is a front zero, which would erase a CR
  // carried over from the previous block.
  if (to == counted_) return;
  const LineEnds ends = CountLineEnds(bytes_ + kFront + counted_, to - counted_, after_cr_);
  line_ += ends.count;
  // Tests the start, not the count: an LF after an already counted CR adds no line but still moves
  // the line's start.
  if (ends.last_line_start != 0) line_offset_ = block_offset_ + counted_ + ends.last_line_start;
  after_cr_ = bytes_[kFront + to - 1] == '\r';
  counted_ = to;
}

void BlockCursor::CountTo(std::size_t to) {
  const std::size_t token = TokenStart();
  if (token != kNoToken && token <= to) {
    CountLinesTo(token);
    token_line_ = line_;
    token_column_ = block_offset_ + token - line_offset_ + 1;
    token_ = kNoToken;
    token_ends_ = false;
  }
  CountLinesTo(to);
}

std::size_t BlockCursor::RunStart(std::size_t end, std::size_t bound) const {
  std::size_t start = end;
  while (start > bound && kByteClass[bytes_[kFront + start - 1]] == kToken) --start;
  return start;
}

BlockCursor::LineColumn BlockCursor::TokenLineColumn() const {
  // Newest source first: while window tokens have been taken, token_ still describes an older one.
  if (taken_ != 0) return LineColumnAt(WindowTokenStart(taken_ - 1));
  const std::size_t token = TokenStart();
  if (token != kNoToken) return LineColumnAt(token);
  if (token_line_ == 0) return PositionLineColumn();
  return {token_line_, token_column_};
}

BlockCursor::LineColumn BlockCursor::PositionLineColumn() const {
  return LineColumnAt(next_);
}

void BlockCursor::Rescan() {
  // Has to run before tokens_ and window_ are overwritten, since it reads the last taken token's
  // end from them.
  Settle();
  count_ = FindWindowTokens(bytes_ + kFront + next_, filled_ - next_, tokens_);
  taken_ = 0;
  window_ = next_;
}

}  // namespace testlib::text_reader_detail
