#include "testlib/text_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include "testlib/decimal.h"
#include "testlib/integer_token.h"
#include "testlib/io_error.h"

namespace testlib {

using namespace text_reader_detail;

namespace {

std::string Location(const std::string& name, std::uint64_t line, std::uint64_t column) {
  std::string text = name;
  text.append(":").append(std::to_string(line)).append(":").append(std::to_string(column));
  return text;
}

}  // namespace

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
  if (host_at_end_) return false;
  std::uint16_t error = 0;
  std::size_t got = host::ReadBytes(handle_, block_, kReadBlockSize, error);
  block_offset_ += filled_;
  next_ = 0;
  filled_ = got;
  std::memset(block_ + filled_, 0, kBlockSlack);
  if (got > 0) return true;
  // After a read error the file ends where it failed: nothing later can be trusted.
  host_at_end_ = true;
  if (error != 0) RaiseIoError(error, PositionLocation());
  return false;
}

TextFile::ByteClass TextFile::NextClass() {
  if (next_ == filled_ && !Refill()) return kNoByte;
  return kByteClass[block_[next_]];
}

bool TextFile::SkipBlanks() {
  // Only this loop and SkipLine consume line ends, and neither stops between a CR and its LF,
  // so the byte before an LF is always known here.
  unsigned char previous = 0;
  do {
    for (std::size_t i = next_; i < filled_; ++i) {
      unsigned char byte = block_[i];
      switch (kByteClass[byte]) {
        case kBlank:
          break;
        case kLineEnd:
          if (byte == '\r' || previous != '\r') ++line_;
          line_offset_ = block_offset_ + i + 1;
          break;
        case kToken:
          next_ = i;
          return true;
        default:
          next_ = i;
          return false;
      }
      previous = byte;
    }
    next_ = filled_;
  } while (Refill());
  return false;
}

std::string_view TextFile::NextToken(std::size_t limit, char* scratch) {
  bool found = SkipBlanks();
  // Also without a token: a missing value read as 0 comes from where the search ended.
  MarkToken(next_);
  if (!found) return {};
  return TakeToken(limit, scratch);
}

std::string_view TextFile::TakeToken(std::size_t limit, char* scratch) {
  std::size_t copied = 0;
  for (;;) {
    std::size_t start = next_;
    std::size_t stop = std::min(filled_, start + (limit - copied));
    std::size_t end = start;
    while (end < stop && kByteClass[block_[end]] == kToken) ++end;
    next_ = end;
    const char* bytes = reinterpret_cast<const char*>(block_ + start);
    std::size_t length = end - start;
    bool complete = end < filled_ || copied + length == limit;
    if (complete && copied == 0) return {bytes, length};
    std::memcpy(scratch + copied, bytes, length);
    copied += length;
    if (complete) return {scratch, copied};
    // A read error must stay the pending error, not become a 106 for the torn token.
    if (!Refill()) return IoErrorPending() ? std::string_view() : std::string_view(scratch, copied);
  }
}

std::string TextFile::PositionLocation() const {
  return Location(name_, line_, block_offset_ + next_ - line_offset_ + 1);
}

void OpenRead(TextFile& file, std::string_view name, host::Trust trust) {
  if (file.IsOpen()) CloseText(file);
  file.name_.assign(name);
  file.on_standard_input_ = false;
  file.host_at_end_ = false;
  file.next_ = 0;
  file.filled_ = 0;
  file.block_offset_ = 0;
  file.line_ = 1;
  file.line_offset_ = 0;
  file.token_line_ = 0;
  file.token_column_ = 0;
  // A zero byte ends a name, so a name that begins with one is empty as well.
  std::string path(name.substr(0, name.find('\0')));
  if (path.empty()) {
    file.handle_ = host::kStandardInput;
    file.on_standard_input_ = true;
    return;
  }
  host::Opened opened = host::OpenForReading(path, trust);
  if (opened.error != 0) {
    RaiseIoError(opened.error, "open " + file.name_);
    return;
  }
  file.handle_ = opened.handle;
}

void CloseText(TextFile& file) {
  if (!file.IsOpen()) {
    RaiseIoError(kErrorNotOpen, "close " + file.name_);
    return;
  }
  std::uint16_t error = file.on_standard_input_ ? 0 : host::CloseHandle(file.handle_);
  file.handle_ = host::kNoHandle;
  file.on_standard_input_ = false;
  // An empty block tells the inline reads that the file is closed; the read position stays
  // for the location of a later read of the closed file.
  file.block_offset_ += file.next_;
  file.next_ = 0;
  file.filled_ = 0;
  if (error != 0) RaiseIoError(error, "close " + file.name_);
}

std::int32_t TextFile::ReadAnyInteger() {
  if (!ReadyToRead()) return 0;
  bool found = SkipBlanks();
  // Also without a token: a missing value read as 0 comes from where the search ended.
  MarkToken(next_);
  if (!found) return 0;
  std::int32_t value;
  const unsigned char* start = block_ + next_;
  if (const unsigned char* stop =
          ParseShortDecimal(start, LoadEight(start), block_ + filled_, value)) {
    next_ = static_cast<std::size_t>(stop - block_);
    return value;
  }
  char scratch[kIntegerTokenBytes];
  std::string_view token = TakeToken(kIntegerTokenBytes, scratch);
  if (token.empty()) return 0;
  std::optional<std::int32_t> parsed = ParseIntegerToken(token);
  if (parsed) return *parsed;
  RaiseIoError(kErrorBadNumber, TokenLocation(*this));
  return 0;
}

Extended ReadReal(TextFile& file) {
  if (!file.ReadyToRead()) return {};
  char scratch[kRealTokenBytes];
  std::string_view token = file.NextToken(kRealTokenBytes, scratch);
  if (token.empty()) return {};
  std::optional<Extended> value = DecimalToReal(token);
  if (value) return *value;
  RaiseIoError(kErrorBadNumber, TokenLocation(file));
  return {};
}

ShortText<255> ReadText(TextFile& file, std::size_t capacity) {
  ShortText<255> text;
  if (!file.ReadyToRead()) return text;
  const std::size_t wanted = std::min(capacity, text.capacity);
  while (text.Length() < wanted && (file.next_ < file.filled_ || file.Refill())) {
    std::size_t start = file.next_;
    std::size_t stop = std::min(file.filled_, start + (wanted - text.Length()));
    std::size_t end = start;
    while (end < stop && kByteClass[file.block_[end]] <= kToken) ++end;
    file.next_ = end;
    text.Append({reinterpret_cast<const char*>(file.block_ + start), end - start});
    if (end < stop) break;  // a line end or the end-of-file mark is next
  }
  return text;
}

void SkipLine(TextFile& file) {
  if (!file.ReadyToRead()) return;
  while (file.next_ < file.filled_ || file.Refill()) {
    std::size_t end = file.next_;
    while (end < file.filled_ && kByteClass[file.block_[end]] <= kToken) ++end;
    file.next_ = end;
    if (end == file.filled_) continue;
    unsigned char line_end = file.block_[end];
    if (line_end == kEndOfFileMark) return;
    ++file.next_;
    if (line_end == '\r' && file.NextClass() == kLineEnd && file.block_[file.next_] == '\n') {
      ++file.next_;
    }
    ++file.line_;
    file.line_offset_ = file.block_offset_ + file.next_;
    return;
  }
}

bool AtEnd(TextFile& file) {
  if (!file.ReadyToRead()) return true;
  return file.NextClass() >= kEndMark;
}

bool TextFile::AtLineEndInFull() {
  if (!ReadyToRead()) return true;
  return NextClass() >= kLineEnd;
}

bool SeekEnd(TextFile& file) {
  if (!file.ReadyToRead()) return true;
  return !file.SkipBlanks();
}

bool SeekLineEnd(TextFile& file) {
  if (!file.ReadyToRead()) return true;
  TextFile::ByteClass next;
  while ((next = file.NextClass()) == kBlank) ++file.next_;
  return next != kToken;
}

std::string TokenLocation(const TextFile& file) {
  if (file.token_line_ == 0) return file.PositionLocation();
  return Location(file.name_, file.token_line_, file.token_column_);
}

}  // namespace testlib
