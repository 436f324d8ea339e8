// The text reader: integer and real tokens, text lines, line skips and the four end tests,
// with the byte rules every checker's verdicts rest on.
//
// Bytes: 0x1A is an end-of-file mark that is never consumed and hides the rest of the file;
// a blank is any byte 0x00..0x20 except 0x1A; CR, LF and CR LF each end a line (an LF right
// after a CR belongs to that CR's line end), and for tokens every line end is a blank.
// While an I/O error is pending every operation but opening and closing does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testlib/extended.h"
#include "testlib/host.h"
#include "testlib/io_error.h"
#include "testlib/runtime_error.h"
#include "testlib/short_text.h"
#include "testlib/text_reader_window.h"

namespace testlib {

inline constexpr std::size_t kIntegerTokenBytes = 32;
inline constexpr std::size_t kRealTokenBytes = 64;

class TextFile;

// Opens `name` for reading, closing the file first if it is open; an empty name opens the
// standard input. Runs even while an error is pending, and on failure overwrites it.
inline void OpenRead(TextFile& file, std::string_view name, host::Trust trust = host::Trust::kJury);
// Sets 103 when the file is not open. Closing a file on the standard input leaves it open.
inline void CloseText(TextFile& file);

inline std::int32_t ReadInteger(TextFile& file);
inline Extended ReadReal(TextFile& file);
inline ShortText<255> ReadText(TextFile& file, std::size_t capacity);
inline void SkipLine(TextFile& file);

inline bool AtEnd(TextFile& file);        // next byte is none or 0x1A
inline bool AtLineEnd(TextFile& file);    // next byte is none, 0x1A, CR or LF
inline bool SeekEnd(TextFile& file);      // skips every blank, then as AtEnd
inline bool SeekLineEnd(TextFile& file);  // skips blanks other than CR and LF, then as AtLineEnd

// Reads the integers of a line as
//   while (!CheckedEndTest(AtLineEnd(file))) if (!take(ReadInteger(file))) return false;
// does: `take(value)` follows each read, and false from it stops the reading. True when the
// end test stops it; a pending error there ends the run with the run-time error exit. `take`
// must not use `file` other than for its name and token location.
template <class Take>
bool ReadLineIntegers(TextFile& file, Take take);

// Reads groups of N integers as
//   do for (std::int32_t& value : group) value = CheckRange(ReadInteger(file), lo, hi, file);
//   while (take(group));
// does, a range error ending the run at its own token. `take` must not use `file` other than
// for its name and token location.
template <std::size_t N, class Take>
void ReadIntegerGroups(TextFile& file, std::int32_t lo, std::int32_t hi, Take take);

// "name:line:column" of the start of the last token read (or of the read position before the
// first token): where a value that breaks its format or range came from.
inline std::string TokenLocation(const TextFile& file);

// An open file's read state. The functions above are its operations; they are members, so
// that only they, and only through the cursor, move the read position.
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  bool IsOpen() const { return handle_ != host::kNoHandle; }
  const std::string& Name() const { return name_; }

  void Open(std::string_view name, host::Trust trust);
  void Close();
  std::int32_t ReadInteger() {
    std::int32_t value;
    return !IoErrorPending() && cursor_.TakeShort(value) ? value : ReadAnyInteger();
  }
  Extended ReadReal();
  ShortText<255> ReadText(std::size_t capacity);
  void SkipLine();
  bool AtEnd();
  bool AtLineEnd() {
    if (cursor_.HasByte() && !IoErrorPending()) {
      return text_reader_detail::kByteClass[cursor_.Byte()] >= text_reader_detail::kLineEnd;
    }
    return AtLineEndInFull();
  }
  bool SeekEnd();
  bool SeekLineEnd();
  std::string TokenLocation() const;
  template <std::size_t N, class Take>
  void ReadIntegerGroups(std::int32_t lo, std::int32_t hi, Take& take) {
    std::int32_t group[N];
    for (;;) {
      // The window's whole groups go in one loop; the group that it cannot give in full, or
      // that holds a value out of the range, is read value by value.
      if (!IoErrorPending() && !cursor_.TakeGroups(lo, hi, group, take)) return;
      for (std::int32_t& value : group) value = CheckRange(ReadInteger(), lo, hi, *this);
      if (!take(group)) return;
    }
  }
  template <class Take>
  bool ReadLineIntegers(Take& take) {
    for (;;) {
      const bool at_line_end = AtLineEnd();
      CheckIo();
      if (at_line_end) return true;
      if (!take(ReadInteger())) return false;
      // The read refilled the window if it had to; the rest of its tokens go in one loop.
      if (!IoErrorPending() && !cursor_.TakeLineTokens(take)) return false;
    }
  }

 private:
  using ByteClass = text_reader_detail::ByteClass;

  // False, with nothing consumed, while an error is pending; raises 104 on a closed file.
  bool ReadyToRead();
  // Fills the block with the next bytes of the file; false at its end or on a read error.
  bool Refill();
  ByteClass NextClass();
  // Consumes blanks, line ends included; true when a token byte is next.
  bool SkipBlanks();
  // Skips blanks, marks the position and takes a token of at most `limit` bytes.
  std::string_view NextToken(std::size_t limit, char* scratch);
  // Takes the token that starts at the read position, at most `limit` bytes; the view points
  // into the block, or into `scratch` when the token straddles two blocks.
  std::string_view TakeToken(std::size_t limit, char* scratch);
  // The integer read of every kind of file and token, when the window has no short token.
  std::int32_t ReadAnyInteger();
  bool AtLineEndInFull();
  std::string PositionLocation() const;

  int handle_ = host::kNoHandle;
  bool on_standard_input_ = false;
  bool host_at_end_ = false;  // the host reported the end of the file or a read error
  std::string name_;
  text_reader_detail::BlockCursor cursor_;
};

inline void OpenRead(TextFile& file, std::string_view name, host::Trust trust) {
  file.Open(name, trust);
}
inline void CloseText(TextFile& file) {
  file.Close();
}
inline std::int32_t ReadInteger(TextFile& file) {
  return file.ReadInteger();
}
inline Extended ReadReal(TextFile& file) {
  return file.ReadReal();
}
inline ShortText<255> ReadText(TextFile& file, std::size_t capacity) {
  return file.ReadText(capacity);
}
inline void SkipLine(TextFile& file) {
  file.SkipLine();
}
inline bool AtEnd(TextFile& file) {
  return file.AtEnd();
}
inline bool AtLineEnd(TextFile& file) {
  return file.AtLineEnd();
}
inline bool SeekEnd(TextFile& file) {
  return file.SeekEnd();
}
inline bool SeekLineEnd(TextFile& file) {
  return file.SeekLineEnd();
}
inline std::string TokenLocation(const TextFile& file) {
  return file.TokenLocation();
}

template <std::size_t N, class Take>
void ReadIntegerGroups(TextFile& file, std::int32_t lo, std::int32_t hi, Take take) {
  file.ReadIntegerGroups<N>(lo, hi, take);
}

template <class Take>
bool ReadLineIntegers(TextFile& file, Take take) {
  return file.ReadLineIntegers(take);
}

}  // namespace testlib
