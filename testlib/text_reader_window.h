// The text reader's fast path: the read block, the read position in it, and the short decimal
// tokens of a 64-byte window, converted together from byte masks so that no token waits on the
// one before it. ReadInteger then only takes the next value of the window; everything else is
// the full path's, in text_reader.cpp.
//
// Invariants:
// - Byte i of the block is bytes_[kFront + i]; bytes 0 .. filled_ - 1 are file data. The kFront
//   bytes before the block and the kBack bytes after the filled part are zeros, so a 64-byte
//   window from any position up to filled_, and an eight-byte load that ends at a token's end,
//   stay inside the array and read defined bytes.
// - The window starts at the read position. Bit i of its masks tells of block byte
//   window_ + i; bit 0 counts as a token start whenever it is a token byte, whatever the byte
//   before it, because a read that stopped inside a run (ReadText at its capacity, the 32-byte
//   split) leaves the rest of the run as the next token.
// - The window's tokens are those that end at a blank (line ends included) before the first
//   byte it leaves to the full path: a byte past the filled part, 0x1A, a byte that is no
//   blank, digit or sign, a sign that does not start its token or has no digit after it (so a
//   lone sign is the full path's, which reports it). Each is a sign or nothing, then one to
//   eight digits; the first longer one ends the window's tokens.
// - Tokens taken_ .. count_ - 1 of the window are still to be read, and only blanks lie between
//   next_ and the first of them. Any move of next_ but TakeShort's empties the window, and so
//   does every refill. While tokens have been taken from the window, the last of them is the
//   last token read, and where it began is found from its end only when asked for.
// - Locations are not kept per token. line_ and line_offset_ (the file offset where that line
//   begins) hold for block position counted_ (at most next_); the line ends after it are counted
//   when a location is asked for, and all those left in the block before it is refilled, so
//   they stay valid for as long as the block does. Until counting passes it, the last token's
//   start is kept as a block position: token_ itself, or, once the window it came from is
//   emptied, the start of the token run that ends at token_ (token_ends_), found only when a
//   location or the count needs it. Then its line and column are kept instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "testlib/io_error.h"

namespace testlib {

// Buffering is not observable: every rule holds across block boundaries.
inline constexpr std::size_t kReadBlockSize = 64 * 1024;

namespace text_reader_detail {

// Ordered so that the line tests compare once: everything from kLineEnd up ends a line.
enum ByteClass : unsigned char { kBlank, kToken, kLineEnd, kEndMark, kNoByte };

inline constexpr unsigned char kEndOfFileMark = 0x1A;

inline constexpr std::array<ByteClass, 256> kByteClass = [] {
  std::array<ByteClass, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = byte <= 0x20 ? kBlank : kToken;
  }
  table['\r'] = kLineEnd;
  table['\n'] = kLineEnd;
  table[kEndOfFileMark] = kEndMark;
  return table;
}();

// The masks of 64 bytes, bit i for byte i.
struct WindowMasks {
  std::uint64_t blanks;  // 0x00..0x20 but 0x1A
  std::uint64_t digits;
  std::uint64_t signs;  // '+' and '-'
  std::uint64_t minus;
  std::uint64_t line_ends;  // CR and LF
};
// The same, a byte at a time: the reference the tests hold the kernels to.
WindowMasks ScanWindowByBytes(const unsigned char* bytes);

// A window's tokens as masks, from its masks and the count of its bytes that are file data:
// bit i of `ends` marks the blank after a token, of `runs` the first digit of one, and the n-th
// run goes with the n-th end. Only the tokens before the first byte that the window leaves to
// the full path are in them.
struct WindowRuns {
  std::uint64_t ends;
  std::uint64_t runs;
  std::uint64_t signed_runs;    // runs after a sign
  std::uint64_t negative_runs;  // runs after a '-'
  std::uint64_t line_ended;     // ends that are line ends
};
inline WindowRuns FindRuns(const WindowMasks& masks, std::size_t data) {
  const std::uint64_t inside = data >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << data) - 1;
  const std::uint64_t blanks = masks.blanks & inside;
  const std::uint64_t tokens = ~blanks;
  const std::uint64_t starts = tokens & ~(tokens << 1);
  // A sign must start its token and have a digit after it; with that every token holds one run
  // of digits.
  const std::uint64_t others = ~(blanks | masks.digits | masks.signs) | ~inside |
                               (masks.signs & ~(starts & (masks.digits >> 1)));
  const std::uint64_t ends = blanks & (tokens << 1) & ((others & (0 - others)) - 1);
  if (ends == 0) return {0, 0, 0, 0, 0};
  const std::uint64_t runs =
      masks.digits & ~(masks.digits << 1) & (~std::uint64_t{0} >> __builtin_clzll(ends));
  return {ends, runs, runs & (masks.signs << 1), runs & (masks.minus << 1), ends & masks.line_ends};
}

// The short tokens of up to kTokenWindows windows in a row, each window starting where the
// last token of the one before ended: their values and their ends (where the blank after each
// lies), counted from the first window's first byte.
inline constexpr std::size_t kTokenWindows = 6;
inline constexpr std::size_t kWindowTokens = 32 * kTokenWindows;  // a token byte and a blank each
struct WindowTokens {
  std::int32_t values[kWindowTokens];
  std::uint16_t ends[kWindowTokens];
};

// Line ends among `size` bytes, an LF right after a CR not counted again: their count and where
// the line after the last of them begins, as an offset from `bytes` (0 when there is none).
struct LineEnds {
  std::uint64_t count;
  std::size_t last_line_start;
};

// The tokens of a window of 64 bytes of file data that starts at a blank, for the line loop's
// walk: bit i of `ends` marks the blank after each of those that FindRuns finds before the
// first of more than four digits, and values[n] is the n-th one's value. When a token of the
// window has a sign or a line end follows one, there are none.
struct UnsignedTokens {
  std::uint64_t ends;
  std::int32_t values[32 + 3];  // the kernel may store up to three more
};
// The ends of UnsignedTokens from the window's runs and digits.
inline std::uint64_t UnsignedEndsOf(const WindowRuns& runs, std::uint64_t digits) {
  if (runs.signed_runs != 0 || runs.line_ended != 0) return 0;
  // Bit i: bytes i - 4 .. i are digits.
  const std::uint64_t long_runs =
      digits & (digits << 1) & (digits << 2) & (digits << 3) & (digits << 4);
  return runs.ends & ((long_runs & (0 - long_runs)) - 1);
}

// The kernels, alike but for the instructions they use: the masks of the 64 bytes from `bytes`,
// the tokens of the windows from `bytes` on when `data` bytes from there are file data (the
// rest, if any, is not; the count is returned), the unsigned tokens of a full window, and the
// line ends. The portable kernel is built for every target; on x86-64 an SSE2 kernel and,
// where TESTLIB_WINDOW_AVX2 says so, an AVX2 one too. The functions outside the namespaces are
// those of the kernel this processor runs.
namespace portable {
WindowMasks ScanWindow(const unsigned char* bytes);
std::size_t FindWindowTokens(const unsigned char* bytes, std::size_t data, WindowTokens& found);
void FindUnsignedTokens(const unsigned char* bytes, UnsignedTokens& found);
LineEnds CountLineEnds(const unsigned char* bytes, std::size_t size, bool after_cr);
}  // namespace portable
#ifdef TESTLIB_WINDOW_X86
namespace sse2 {
WindowMasks ScanWindow(const unsigned char* bytes);
std::size_t FindWindowTokens(const unsigned char* bytes, std::size_t data, WindowTokens& found);
void FindUnsignedTokens(const unsigned char* bytes, UnsignedTokens& found);
LineEnds CountLineEnds(const unsigned char* bytes, std::size_t size, bool after_cr);
}  // namespace sse2
#endif
#ifdef TESTLIB_WINDOW_AVX2
namespace avx2 {
WindowMasks ScanWindow(const unsigned char* bytes);
std::size_t FindWindowTokens(const unsigned char* bytes, std::size_t data, WindowTokens& found);
void FindUnsignedTokens(const unsigned char* bytes, UnsignedTokens& found);
LineEnds CountLineEnds(const unsigned char* bytes, std::size_t size, bool after_cr);
}  // namespace avx2
bool ProcessorHasAvx2();
#endif
std::size_t FindWindowTokens(const unsigned char* bytes, std::size_t data, WindowTokens& found);
void FindUnsignedTokens(const unsigned char* bytes, UnsignedTokens& found);
LineEnds CountLineEnds(const unsigned char* bytes, std::size_t size, bool after_cr);

class BlockCursor {
 public:
  BlockCursor() { std::memset(bytes_, 0, kFront); }
  BlockCursor(const BlockCursor&) = delete;
  BlockCursor& operator=(const BlockCursor&) = delete;

  // The position of a newly opened file, with an empty block.
  void Reset();
  // Empties the block of a closed file; the position stays for later locations.
  void Close();

  bool HasByte() const { return next_ < filled_; }
  unsigned char Byte() const { return bytes_[kFront + next_]; }
  // The bytes from the read position to the end of the filled part.
  const unsigned char* Next() const { return bytes_ + kFront + next_; }
  std::size_t Available() const { return filled_ - next_; }
  void Advance(std::size_t count) {
    Settle();
    next_ += count;
  }

  // The block to read the next bytes of the file into, kReadBlockSize of them, once the lines of
  // the block before have been counted; Filled then tells how many arrived.
  unsigned char* StartRefill();
  void Filled(std::size_t count);

  // The last token began at the read position.
  void MarkToken() {
    Settle();
    token_ = next_;
    token_ends_ = false;
  }
  // The line and the column of the start of the last token, or of the read position when no
  // token has been marked since the file was opened.
  struct LineColumn {
    std::uint64_t line;
    std::uint64_t column;
  };
  LineColumn TokenLineColumn() const;
  LineColumn PositionLineColumn() const;

  // Takes the next token of the window: true with its value, false with nothing changed when
  // the window has none left.
  bool TakeShort(std::int32_t& value) {
    const std::size_t k = taken_;
    if (k == count_) return false;
    value = tokens_.values[k];
    next_ = window_ + tokens_.ends[k];
    taken_ = k + 1;
    return true;
  }
  // Takes the window's tokens N at a time as TakeShort does, while it has N more and their
  // values lie in lo..hi, and hands each group to `take`: false as soon as `take` returns
  // false, else true, also when an error is pending after `take`.
  template <std::size_t N, class Take>
  bool TakeGroups(std::int32_t lo, std::int32_t hi, std::int32_t (&group)[N], Take& take);
  // Takes the window's tokens as TakeShort does, each one while the byte after the one before
  // is no line end, and hands each value to `take`: false as soon as `take` returns false, true
  // when the window has no more or a line end comes. A pending error after `take` ends the run.
  template <class Take>
  bool TakeLineTokens(Take& take);
  // A new window at the read position.
  void Rescan();

 private:
  static constexpr std::size_t kFront = 8;
  static constexpr std::size_t kBack = 64 + 8;
  static constexpr std::size_t kNoToken = ~std::size_t{0};

  // Where the token run that ends at block position `end` began, no further back than `bound`.
  std::size_t RunStart(std::size_t end, std::size_t bound) const;
  // Where the window's token k began: after the blank before it, or at the window's start.
  std::size_t WindowTokenStart(std::size_t k) const {
    return RunStart(window_ + tokens_.ends[k], window_);
  }
  // Where the last token began while counting has not passed it, else kNoToken.
  std::size_t TokenStart() const { return token_ends_ ? RunStart(token_, token_bound_) : token_; }
  // Empties the window, keeping where the last token taken from it ended.
  void Settle() {
    if (taken_ != 0) {
      token_ = window_ + tokens_.ends[taken_ - 1];
      token_bound_ = window_;
      token_ends_ = true;
    }
    count_ = taken_ = 0;
  }
  LineColumn LineColumnAt(std::size_t at) const;
  // Counts the line ends up to block position `to`, at or before the last token's start while
  // that is still a block position.
  void CountLinesTo(std::size_t to) const;
  // The same up to any `to`, keeping the last token's location on the way.
  void CountTo(std::size_t to);
  // Counts the lines up to block position `end` and empties the block, the file offset of its
  // position 0 moved on to `end`.
  void EndBlock(std::size_t end);

  std::size_t next_ = 0;            // block position of the next byte to read
  std::size_t filled_ = 0;          // bytes of the block that hold file data
  std::uint64_t block_offset_ = 0;  // file offset of block position 0

  std::size_t window_ = 0;
  std::size_t count_ = 0;
  std::size_t taken_ = 0;
  WindowTokens tokens_;

  // Counting moves on whenever a location is asked for, so that asking after every token
  // costs no more than counting once.
  mutable std::size_t counted_ = 0;
  mutable bool after_cr_ = false;  // the byte before counted_ is a CR
  mutable std::uint64_t line_ = 1;
  mutable std::uint64_t line_offset_ = 0;
  std::size_t token_ = kNoToken;
  bool token_ends_ = false;
  std::size_t token_bound_ = 0;
  std::uint64_t token_line_ = 0;  // 0 while no token has been marked
  std::uint64_t token_column_ = 0;

  unsigned char bytes_[kFront + kReadBlockSize + kBack];
};

// The loops run on a local index, so that no token waits on the store of the one before.
template <std::size_t N, class Take>
bool BlockCursor::TakeGroups(std::int32_t lo, std::int32_t hi, std::int32_t (&group)[N],
                             Take& take) {
  for (std::size_t k = taken_; count_ - k >= N;) {
    bool in_range = true;
    for (std::size_t i = 0; i < N; ++i) {
      group[i] = tokens_.values[k + i];
      in_range &= group[i] >= lo && group[i] <= hi;
    }
    if (!in_range) return true;
    k += N;
    next_ = window_ + tokens_.ends[k - 1];
    taken_ = k;
    if (!take(group)) return false;
    if (IoErrorPending()) return true;
  }
  return true;
}

template <class Take>
bool BlockCursor::TakeLineTokens(Take& take) {
  for (std::size_t k = taken_; k < count_;) {
    if (kByteClass[bytes_[kFront + next_]] >= kLineEnd) return true;
    const std::int32_t value = tokens_.values[k];
    next_ = window_ + tokens_.ends[k];
    taken_ = ++k;
    if (!take(value)) return false;
    CheckIo();
  }
  // Then windows of unsigned numbers, converted by the kernel a window at a time, while each
  // starts at a space.
  for (;;) {
    if (taken_ != count_ || IoErrorPending()) return true;
    const std::size_t at = next_;
    if (filled_ - at < 64 || bytes_[kFront + at] != ' ') return true;
    UnsignedTokens tokens;
    FindUnsignedTokens(bytes_ + kFront + at, tokens);
    // A window whose first token is long is left to the reads after the walk, before the last
    // token's place is moved to this window; so is the rest of a window after a long token.
    if (tokens.ends == 0) return true;
    Settle();
    // Each token's start lies after the blank at the window's start, found from its end.
    token_bound_ = at;
    token_ends_ = true;
    const std::int32_t* value = tokens.values;
    for (std::uint64_t ends = tokens.ends; ends != 0; ends &= ends - 1) {
      const std::size_t end = at + static_cast<std::size_t>(__builtin_ctzll(ends));
      token_ = end;
      next_ = end;
      if (!take(*value++)) return false;
      CheckIo();
    }
  }
}

}  // namespace text_reader_detail
}  // namespace testlib
