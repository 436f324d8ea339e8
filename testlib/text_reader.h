// The text reader: integer and real tokens, text lines, line skips and the four end tests,
// with the byte rules every checker's verdicts rest on.
//
// Bytes: 0x1A is an end-of-file mark that is never consumed and hides the rest of the file;
// a blank is any byte 0x00..0x20 except 0x1A; CR, LF and CR LF each end a line (an LF right
// after a CR belongs to that CR's line end), and for tokens every line end is a blank.
// While an I/O error is pending every operation but opening and closing does nothing.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "testlib/extended.h"
#include "testlib/host.h"
#include "testlib/io_error.h"
#include "testlib/short_text.h"

namespace testlib {

// Buffering is not observable: every rule holds across block boundaries.
inline constexpr std::size_t kReadBlockSize = 64 * 1024;

inline constexpr std::size_t kIntegerTokenBytes = 32;
inline constexpr std::size_t kRealTokenBytes = 64;

class TextFile;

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

// The eight bytes from `bytes` on, the first lowest.
inline std::uint64_t LoadEight(const unsigned char* bytes) {
  std::uint64_t eight = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&eight, bytes, sizeof eight);
  } else {
    for (int i = 0; i < 8; ++i) eight |= std::uint64_t{bytes[i]} << (8 * i);
  }
  return eight;
}

// The value of a short decimal token from its bytes XOR 0x30, the first lowest, its length in
// bytes (at most seven) and whether it starts with a sign.
inline std::int32_t ShortDecimalValue(std::uint64_t values, std::uint64_t length,
                                      std::uint64_t sign, bool negative) {
  // The digits move behind leading zeros into the high bytes, the first digit lowest, and
  // combine in pairs, fours and eights.
  std::uint64_t number = (values & ~(sign * 0xFF)) << (8 * (8 - length));
  number = (number * (10 * 256 + 1)) >> 8;
  number = ((number & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
  number = ((number & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
  const std::uint64_t flip = 0 - std::uint64_t{negative};  // all ones for a minus sign
  return static_cast<std::int32_t>((number ^ flip) - flip);
}

// As ShortDecimalValue for one to four digits and no sign, one step shorter.
inline std::int32_t FourDigitValue(std::uint32_t values, std::uint64_t length) {
  std::uint32_t number = values << (8 * (4 - length));
  number = (number * (10 * 256 + 1)) >> 8;
  number = ((number & 0x00FF00FF) * (100 * 65536 + 1)) >> 16;
  return static_cast<std::int32_t>(number);
}

// A digit becomes 0..9 and stays below 0x80 when 0x76 is added to its bytes XOR 0x30; any
// other byte sets its high bit in itself or in the sum. A carry out of a byte only comes from
// a byte that is no digit, so every byte before the first such byte is told right. A sign in
// front is let through as if it were a leading zero.
inline std::uint64_t NonDigits(std::uint64_t values, std::uint64_t sign) {
  return ((values + 0x7676767676767676) | values) & (0x8080808080808080 ^ (sign << 7));
}

// The token of nearly every number a checker reads: an optional sign and decimal digits, seven
// bytes at most, ended by a byte before `end` that is no token byte. `bytes` holds the eight
// bytes from `token` on (LoadEight), or fewer with zeros shifted in behind them; all eight are
// tested and converted at once. Returns the byte after the token, or nullptr for any other
// token (the general path takes those), having stored nothing.
inline const unsigned char* ParseShortDecimal(const unsigned char* token, std::uint64_t bytes,
                                              const unsigned char* end, std::int32_t& value) {
  const unsigned char first = bytes & 0xFF;
  const bool negative = first == '-';
  const std::uint64_t sign = negative || first == '+';
  const std::uint64_t values = bytes ^ 0x3030303030303030;
  const std::uint64_t others = NonDigits(values, sign);
  if (others == 0) return nullptr;  // eight bytes or more
  const std::uint64_t length = static_cast<std::uint64_t>(std::countr_zero(others)) / 8;
  const unsigned char* const stop = token + length;
  if (length <= sign || stop >= end || *stop > 0x20) return nullptr;
  value = ShortDecimalValue(values, length, sign, negative);
  return stop;
}

// As ParseShortDecimal for a token whose length is known: true, with the value stored, when
// its `length` bytes, the low ones of `bytes`, are an optional sign and one to seven digits.
inline bool ConvertShortDecimal(std::uint64_t bytes, std::uint64_t length, std::int32_t& value) {
  const std::uint64_t values = bytes ^ 0x3030303030303030;
  if (length > 7) return false;
  const std::uint64_t inside = (std::uint64_t{1} << (8 * length)) - 1;
  // Unsigned tokens are the rule; they take a branch in which the sign folds away.
  if ((values & 0xFF) <= 9) {
    if ((NonDigits(values, 0) & inside) != 0) return false;
    value = ShortDecimalValue(values, length, 0, false);
    return true;
  }
  const unsigned char first = bytes & 0xFF;
  const bool negative = first == '-';
  if ((!negative && first != '+') || length < 2 || (NonDigits(values, 1) & inside) != 0) {
    return false;
  }
  value = ShortDecimalValue(values, length, 1, negative);
  return true;
}

// What the line loop learns of 64 bytes at once.
struct ScannedWindow {
  std::uint64_t blanks;  // bit i when bytes[i] is at most 0x20: where a token may end
  bool digits_only;      // every other byte is a decimal digit
};

// All 64 bytes from `bytes` on must exist.
inline ScannedWindow ScanWindow(const unsigned char* bytes) {
  std::uint64_t blanks = 0;
  std::uint64_t others = 0;
  for (int i = 0; i < 8; ++i) {
    const std::uint64_t eight = LoadEight(bytes + 8 * i);
    // A byte above 0x20 sets its high bit in itself or when 0x5F is added to its low seven bits;
    // no sum carries into the next byte.
    const std::uint64_t tokens =
        (eight | ((eight & 0x7F7F7F7F7F7F7F7F) + 0x5F5F5F5F5F5F5F5F)) & 0x8080808080808080;
    // Only a byte that is neither digit nor blank carries here, and it is counted itself.
    others |= NonDigits(eight ^ 0x3030303030303030, 0) & tokens;
    // Gathers the eight high bits, the first byte's lowest.
    const std::uint64_t ends = (tokens ^ 0x8080808080808080) >> 7;
    blanks |= ((ends * 0x0102040810204080) >> 56) << (8 * i);
  }
  return {blanks, others == 0};
}

inline constexpr std::size_t kBlankWindow = 64;

}  // namespace text_reader_detail

// Opens `name` for reading, closing the file first if it is open; an empty name opens the
// standard input. Runs even while an error is pending, and on failure overwrites it.
void OpenRead(TextFile& file, std::string_view name, host::Trust trust = host::Trust::kJury);
// Sets 103 when the file is not open. Closing a file on the standard input leaves it open.
void CloseText(TextFile& file);

inline std::int32_t ReadInteger(TextFile& file);
Extended ReadReal(TextFile& file);
ShortText<255> ReadText(TextFile& file, std::size_t capacity);
void SkipLine(TextFile& file);

bool AtEnd(TextFile& file);             // next byte is none or 0x1A
inline bool AtLineEnd(TextFile& file);  // next byte is none, 0x1A, CR or LF
bool SeekEnd(TextFile& file);           // skips every blank, then as AtEnd
bool SeekLineEnd(TextFile& file);       // skips blanks other than CR and LF, then as AtLineEnd

// Reads the integers of a line as
//   while (!CheckedEndTest(AtLineEnd(file))) if (!take(ReadInteger(file))) return false;
// does: `take(value)` follows each read, and false from it stops the reading. True when the
// end test stops it; a pending error there ends the run with the run-time error exit. `take`
// must not use `file` other than for its name and token location.
template <class Take>
bool ReadLineIntegers(TextFile& file, Take take);

// "name:line:column" of the start of the last token read (or of the read position before the
// first token): where a value that breaks its format or range came from.
std::string TokenLocation(const TextFile& file);

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  bool IsOpen() const { return handle_ != host::kNoHandle; }
  const std::string& Name() const { return name_; }

 private:
  friend void OpenRead(TextFile&, std::string_view, host::Trust);
  friend void CloseText(TextFile&);
  friend std::int32_t ReadInteger(TextFile&);
  friend Extended ReadReal(TextFile&);
  friend ShortText<255> ReadText(TextFile&, std::size_t);
  friend void SkipLine(TextFile&);
  friend bool AtEnd(TextFile&);
  friend bool AtLineEnd(TextFile&);
  friend bool SeekEnd(TextFile&);
  friend bool SeekLineEnd(TextFile&);
  friend std::string TokenLocation(const TextFile&);
  template <class Take>
  friend bool ReadLineIntegers(TextFile&, Take);

  using ByteClass = text_reader_detail::ByteClass;

  // False, with nothing consumed, while an error is pending; raises 104 on a closed file.
  bool ReadyToRead();
  // Fills the block with the next bytes of the file; false at its end or on a read error.
  bool Refill();
  ByteClass NextClass();
  // Consumes blanks, line ends included; true when a token byte is next.
  bool SkipBlanks();
  // Records block_[at], on the current line, as where the next value comes from.
  void MarkToken(std::size_t at);
  // Skips blanks, marks the position and takes a token of at most `limit` bytes.
  std::string_view NextToken(std::size_t limit, char* scratch);
  // Takes the token that starts at the read position, at most `limit` bytes; the view points
  // into the block, or into `scratch` when the token straddles two blocks.
  std::string_view TakeToken(std::size_t limit, char* scratch);
  // The integer read of every kind of file and token; ReadInteger's inline part takes the
  // common case.
  std::int32_t ReadAnyInteger();
  // ReadInteger's common case, inline in every checker's loop: no error pending, at most one
  // blank or one line end before a short decimal token, all inside the block. False, with
  // nothing consumed, for anything else.
  bool TakeShortInteger(std::int32_t& value);
  bool AtLineEndInFull();
  std::string PositionLocation() const;

  int handle_ = host::kNoHandle;
  bool on_standard_input_ = false;
  bool host_at_end_ = false;  // the host reported the end of the file or a read error
  // While the file is closed both are 0, so a byte in the block means an open file.
  std::size_t next_ = 0;    // index in block_ of the next byte to read
  std::size_t filled_ = 0;  // bytes of block_ that hold file data
  // Locations are counted in file offsets, so a line end costs two stores, not a scan.
  std::uint64_t block_offset_ = 0;  // file offset of block_[0]
  std::uint64_t line_ = 1;
  std::uint64_t line_offset_ = 0;  // file offset where the current line begins
  std::uint64_t token_line_ = 0;   // 0 until a token has been read
  std::uint64_t token_column_ = 0;
  std::string name_;
  // Zeros follow the filled part, so that eight bytes can be loaded at any read position.
  static constexpr std::size_t kBlockSlack = 8;
  unsigned char block_[kReadBlockSize + kBlockSlack];
};

inline bool TextFile::TakeShortInteger(std::int32_t& value) {
  if (IoErrorPending()) return false;
  const std::size_t at = next_;
  if (at >= filled_) return false;
  const std::uint64_t bytes = text_reader_detail::LoadEight(block_ + at);
  const unsigned char first = bytes & 0xFF;
  const bool line_end = first == '\r' || first == '\n';
  // The blank or line end before the token. A CR at the end of the block leaves no token in
  // it, so the LF that may follow in the next block is the full path's.
  std::size_t skip = 0;
  if (first == ' ' || first == '\n') {
    skip = 1;
  } else if (first == '\r') {
    skip = ((bytes >> 8) & 0xFF) == '\n' ? 2 : 1;
  }
  // At the end of the filled part the zeros behind it make no token.
  const unsigned char* const stop = text_reader_detail::ParseShortDecimal(
      block_ + at + skip, bytes >> (8 * skip), block_ + filled_, value);
  if (stop == nullptr) return false;
  if (line_end) {
    ++line_;
    line_offset_ = block_offset_ + at + skip;
  }
  MarkToken(at + skip);
  next_ = static_cast<std::size_t>(stop - block_);
  return true;
}

inline void TextFile::MarkToken(std::size_t at) {
  token_line_ = line_;
  token_column_ = block_offset_ + at - line_offset_ + 1;
}

inline std::int32_t ReadInteger(TextFile& file) {
  std::int32_t value;
  return file.TakeShortInteger(value) ? value : file.ReadAnyInteger();
}

inline bool AtLineEnd(TextFile& file) {
  if (file.next_ < file.filled_ && !IoErrorPending()) {
    return text_reader_detail::kByteClass[file.block_[file.next_]] >= text_reader_detail::kLineEnd;
  }
  return file.AtLineEndInFull();
}

template <class Take>
bool ReadLineIntegers(TextFile& file, Take take) {
  using namespace text_reader_detail;
  for (;;) {
    // The common run: short tokens after single spaces, inside the block. Each token ends at
    // the next blank of a window mask found apart from the digits, so the read position
    // waits on no token's conversion; anything else goes to the full step below.
    std::size_t at = file.next_;
    std::size_t window = at;
    const bool windowed = at + kBlankWindow <= file.filled_;
    ScannedWindow scanned = windowed ? ScanWindow(file.block_ + at) : ScannedWindow{0, false};
    std::uint64_t blanks = scanned.blanks & ~std::uint64_t{1};
    // `take` leaves the file alone, so the line stays and these need no reloading.
    const std::uint64_t line = file.line_;
    const std::uint64_t column_base = file.block_offset_ - file.line_offset_ + 1;
    while (windowed && !IoErrorPending() && file.block_[at] == ' ') {
      if (blanks == 0) {
        window += kBlankWindow;
        if (window + kBlankWindow > file.filled_) break;
        scanned = ScanWindow(file.block_ + window);
        blanks = scanned.blanks;
        continue;
      }
      const std::size_t stop = window + static_cast<std::size_t>(std::countr_zero(blanks));
      const std::uint64_t length = stop - at - 1;
      const std::uint64_t bytes = LoadEight(file.block_ + at + 1);
      std::int32_t value;
      // A token inside a window of digits and blanks needs no test beyond its length.
      if (scanned.digits_only && at >= window && length - 1 < 7) {
        value = length <= 4 ? FourDigitValue(static_cast<std::uint32_t>(bytes) ^ 0x30303030, length)
                            : ShortDecimalValue(bytes ^ 0x3030303030303030, length, 0, false);
      } else if (!ConvertShortDecimal(bytes, length, value)) {
        break;
      }
      blanks &= blanks - 1;
      file.token_line_ = line;
      file.token_column_ = column_base + at + 1;
      file.next_ = stop;
      at = stop;
      if (!take(value)) return false;
    }
    const bool at_line_end = AtLineEnd(file);
    CheckIo();
    if (at_line_end) return true;
    if (!take(ReadInteger(file))) return false;
  }
}

}  // namespace testlib
