// The text reader: integer and real tokens, text lines, line skips and the four end tests,
// with the byte rules every checker's verdicts rest on.
//
// Bytes: 0x1A is an end-of-file mark that is never consumed and hides the rest of the file;
// a blank is any byte 0x00..0x20 except 0x1A; CR, LF and CR LF each end a line (an LF right
// after a CR belongs to that CR's line end), and for tokens every line end is a blank.
// While an I/O error is pending every operation but opening and closing does nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testlib/extended.h"
#include "testlib/host.h"
#include "testlib/short_text.h"

namespace testlib {

// Buffering is not observable: every rule holds across block boundaries.
inline constexpr std::size_t kReadBlockSize = 64 * 1024;

inline constexpr std::size_t kIntegerTokenBytes = 32;
inline constexpr std::size_t kRealTokenBytes = 64;

class TextFile;

// Opens `name` for reading, closing the file first if it is open; an empty name opens the
// standard input. Runs even while an error is pending, and on failure overwrites it.
void OpenRead(TextFile& file, std::string_view name, host::Trust trust = host::Trust::kJury);
// Sets 103 when the file is not open. Closing a file on the standard input leaves it open.
void CloseText(TextFile& file);

std::int32_t ReadInteger(TextFile& file);
Extended ReadReal(TextFile& file);
ShortText<255> ReadText(TextFile& file, std::size_t capacity);
void SkipLine(TextFile& file);

bool AtEnd(TextFile& file);        // next byte is none or 0x1A
bool AtLineEnd(TextFile& file);    // next byte is none, 0x1A, CR or LF
bool SeekEnd(TextFile& file);      // skips every blank, then as AtEnd
bool SeekLineEnd(TextFile& file);  // skips blanks other than CR and LF, then as AtLineEnd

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

  enum ByteClass : unsigned char;
  static const std::array<ByteClass, 256> kByteClass;

  // False, with nothing consumed, while an error is pending; raises 104 on a closed file.
  bool ReadyToRead();
  // Fills the block with the next bytes of the file; false at its end or on a read error.
  bool Refill();
  ByteClass NextClass();
  // Consumes blanks, line ends included; true when a token byte is next.
  bool SkipBlanks();
  // Skips blanks and takes a token of at most `limit` bytes; the view points into the block,
  // or into `scratch` when the token straddles two blocks.
  std::string_view NextToken(std::size_t limit, char* scratch);
  std::string PositionLocation() const;

  int handle_ = host::kNoHandle;
  bool on_standard_input_ = false;
  bool host_at_end_ = false;  // the host reported the end of the file or a read error
  std::size_t next_ = 0;      // index in block_ of the next byte to read
  std::size_t filled_ = 0;    // bytes of block_ that hold file data
  // Locations are counted in file offsets, so a line end costs two stores, not a scan.
  std::uint64_t block_offset_ = 0;  // file offset of block_[0]
  std::uint64_t line_ = 1;
  std::uint64_t line_offset_ = 0;  // file offset where the current line begins
  std::uint64_t token_line_ = 0;   // 0 until a token has been read
  std::uint64_t token_column_ = 0;
  std::string name_;
  unsigned char block_[kReadBlockSize];
};

}  // namespace testlib
