/*
 * Reads tokens and text out of a block that cursor_ walks and Refill replaces. The reads and end
 * tests here first pass ReadyToRead, so a pending error or a closed file consumes nothing; they
 * then scan by byte class and refill when the block runs out. Numbers go through NextToken, which
 * marks the token's place before the caller parses it. Classes are compared as an ordered scale:
 * kBlank and kToken lie below kLineEnd, and kEndMark and kNoByte above it. A failure is left
 * pending through RaiseIoError, while the call returns a zero, empty or true result.
 */
#include "testlib/text_reader.h"

#include <algorithm>
#include <optional>

#include "testlib/decimal.h"
#include "testlib/integer_token.h"
#include "testlib/io_error.h"

namespace testlib {

using namespace text_reader_detail;

namespace {

std::string Location(const std::string& name, BlockCursor::LineColumn at) {
  std::string text = name;
  text.append(":").append(std::to_string(at.line)).append(":").append(std::to_string(at.column));
  return text;
}

}  // namespace

// The result of this close is dropped; only an explicit Close reports a failure.
TextFile::~TextFile() {
  if (IsOpen() && !on_standard_input_) host::CloseHandle(handle_);
}

bool TextFile::ReadyToRead() {
  if (IoErrorPending()) return false;
  if (IsOpen()) return true;
  RaiseIoError(kErrorNotOpenForReading, PositionLocation());
  return false;
}

bool TextFile::Refill() {
  // The end is sticky until the next Open: once a read has given nothing, the host is not asked
  // again.
  if (host_at_end_) return false;
  std::uint16_t error = 0;
  const std::size_t got = host::ReadBytes(handle_, cursor_.StartRefill(), kReadBlockSize, error);
  cursor_.Filled(got);
  if (got > 0) return true;
  // After a read error the file ends where it failed: nothing later can be trusted.
  host_at_end_ = true;
  if (error != 0) RaiseIoError(error, PositionLocation());
  return false;
}

TextFile::ByteClass TextFile::NextClass() {
  if (!cursor_.HasByte() && !Refill()) return kNoByte;
  return kByteClass[cursor_.Byte()];
}

bool TextFile::SkipBlanks() {
  do {
    const unsigned char* const bytes = cursor_.Next();
    const std::size_t available = cursor_.Available();
    std::size_t i = 0;
    while (i < available && (kByteClass[bytes[i]] == kBlank || kByteClass[bytes[i]] == kLineEnd)) {
      ++i;
    }
    cursor_.Advance(i);
    // A byte that stopped the scan is either a token byte or the end-of-file mark, which stays
    // unconsumed.
    if (i < available) return kByteClass[bytes[i]] == kToken;
  } while (Refill());
  return false;
}

std::string_view TextFile::NextToken(std::size_t limit, char* scratch) {
  const bool found = SkipBlanks();
  // Also without a token: a missing value read as 0 comes from where the search ended.
  cursor_.MarkToken();
  if (!found) return {};
  return TakeToken(limit, scratch);
}

// A token longer than `limit` is split, not rejected: with a limit of 32, a 40-byte token gives
// its first 32 bytes and leaves 8 for the next read.
std::string_view TextFile::TakeToken(std::size_t limit, char* scratch) {
  std::size_t copied = 0;
  for (;;) {
    const char* const bytes = reinterpret_cast<const char*>(cursor_.Next());
    const std::size_t available = cursor_.Available();
    const std::size_t stop = std::min(available, limit - copied);
    std::size_t length = 0;
    while (length < stop && kByteClass[static_cast<unsigned char>(bytes[length])] == kToken) {
      ++length;
    }
    cursor_.Advance(length);
    // A token that reaches the block's last byte may go on in the next block, so it is complete
    // only if the limit is met.
    const bool complete = length < available || copied + length == limit;
    if (complete && copied == 0) return {bytes, length};
    // The bytes must be saved before Refill replaces the block they lie in.
    std::memcpy(scratch + copied, bytes, length);
    copied += length;
    if (complete) return {scratch, copied};
    // A read error must stay the pending error, not become a 106 for the torn token.
    if (!Refill()) return IoErrorPending() ? std::string_view() : std::string_view(scratch, copied);
  }
}

std::string TextFile::PositionLocation() const {
  return Location(name_, cursor_.PositionLineColumn());
}

void TextFile::Open(std::string_view name, host::Trust trust) {
  if (IsOpen()) Close();
  name_.assign(name);
  on_standard_input_ = false;
  host_at_end_ = false;
  cursor_.Reset();
  // A zero byte ends a name, so a name that begins with one is empty as well.
  std::string path(name.substr(0, name.find('\0')));
  if (path.empty()) {
    handle_ = host::kStandardInput;
    on_standard_input_ = true;
    return;
  }
  host::Opened opened = host::OpenForReading(path, trust);
  if (opened.error != 0) {
    RaiseIoError(opened.error, "open " + name_);
    return;
  }
  // Reached only on success; after a failed open the handle is still kNoHandle, so the file counts
  // as closed.
  handle_ = opened.handle;
}

void TextFile::Close() {
  if (!IsOpen()) {
    RaiseIoError(kErrorNotOpen, "close " + name_);
    return;
  }
  std::uint16_t error = on_standard_input_ ? 0 : host::CloseHandle(handle_);
  // Cleared before an error is raised, so a failed close still leaves the file closed and the
  // handle is not closed twice.
  handle_ = host::kNoHandle;
  on_standard_input_ = false;
  // An empty block tells the inline reads that the file is closed; the read position stays
  // for the location of a later read of the closed file.
  cursor_.Close();
  if (error != 0) RaiseIoError(error, "close " + name_);
}

std::int32_t TextFile::ReadAnyInteger() {
  if (!ReadyToRead()) return 0;
  std::int32_t value;
  cursor_.Rescan();
  if (cursor_.TakeShort(value)) return value;
  char scratch[kIntegerTokenBytes];
  const std::string_view token = NextToken(kIntegerTokenBytes, scratch);
  // No token, or one torn by a read error, gives 0 without raising a bad-number error.
  if (token.empty()) return 0;
  const std::optional<std::int32_t> parsed = ParseIntegerToken(token);
  if (parsed) return *parsed;
  RaiseIoError(kErrorBadNumber, TokenLocation());
  return 0;
}

Extended TextFile::ReadReal() {
  if (!ReadyToRead()) return {};
  char scratch[kRealTokenBytes];
  const std::string_view token = NextToken(kRealTokenBytes, scratch);
  if (token.empty()) return {};
  const std::optional<Extended> value = DecimalToReal(token);
  if (value) return *value;
  RaiseIoError(kErrorBadNumber, TokenLocation());
  return {};
}

// Leaves the line end unread, so another call returns empty text until SkipLine moves on. A
// capacity above 255 counts as 255.
ShortText<255> TextFile::ReadText(std::size_t capacity) {
  ShortText<255> text;
  if (!ReadyToRead()) return text;
  const std::size_t wanted = std::min(capacity, ShortText<255>::kCapacity);
  while (text.Length() < wanted && (cursor_.HasByte() || Refill())) {
    const unsigned char* const bytes = cursor_.Next();
    const std::size_t stop = std::min(cursor_.Available(), wanted - text.Length());
    std::size_t length = 0;
    while (length < stop && kByteClass[bytes[length]] <= kToken) ++length;
    cursor_.Advance(length);
    text.Append({reinterpret_cast<const char*>(bytes), length});
    if (length < stop) break;  // a line end or the end-of-file mark is next
  }
  return text;
}

void TextFile::SkipLine() {
  if (!ReadyToRead()) return;
  while (cursor_.HasByte() || Refill()) {
    const unsigned char* const bytes = cursor_.Next();
    const std::size_t available = cursor_.Available();
    std::size_t length = 0;
    while (length < available && kByteClass[bytes[length]] <= kToken) ++length;
    cursor_.Advance(length);
    // The block ended before the line did, so the loop refills and goes on.
    if (length == available) continue;
    const unsigned char line_end = bytes[length];
    if (line_end == kEndOfFileMark) return;
    cursor_.Advance(1);
    // NextClass may refill here, so a CR LF pair split between two blocks still counts as one line
    // end.
    if (line_end == '\r' && NextClass() == kLineEnd && cursor_.Byte() == '\n') cursor_.Advance(1);
    return;
  }
}

bool TextFile::AtEnd() {
  if (!ReadyToRead()) return true;
  // A read error during the refill also gives kNoByte, so the answer is true with that error
  // pending.
  return NextClass() >= kEndMark;
}

bool TextFile::AtLineEndInFull() {
  if (!ReadyToRead()) return true;
  return NextClass() >= kLineEnd;
}

bool TextFile::SeekEnd() {
  if (!ReadyToRead()) return true;
  return !SkipBlanks();
}

// Stops in front of a CR or LF without consuming it, so SkipLine is still needed to reach the next
// line.
bool TextFile::SeekLineEnd() {
  if (!ReadyToRead()) return true;
  ByteClass next;
  while ((next = NextClass()) == kBlank) cursor_.Advance(1);
  return next != kToken;
}

std::string TextFile::TokenLocation() const {
  return Location(name_, cursor_.TokenLineColumn());
}

}  // namespace testlib
