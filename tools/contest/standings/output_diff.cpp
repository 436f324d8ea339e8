#include "tools/contest/standings/output_diff.h"

#include "tools/contest/files/file_read.h"

namespace contest {

namespace {

// A file's bytes one at a time, read in blocks.
class ByteSource {
 public:
  explicit ByteSource(const UntrustedFile& file) : file_(file) {}

  // The next byte, or -1 at the end of the file (or at a read error, which failed() tells).
  int Next() {
    if (at_ == size_) {
      size_ = ReadSome(file_, block_, sizeof block_, error_);
      at_ = 0;
      if (size_ == 0) return -1;
    }
    return static_cast<unsigned char>(block_[at_++]);
  }

  bool failed() const { return error_ != 0; }

 private:
  const UntrustedFile& file_;
  int error_ = 0;
  char block_[65536];
  std::size_t at_ = 0;
  std::size_t size_ = 0;
};

// Lines and columns as the bytes go by: CR LF, CR and LF each end a line.
struct Place {
  long line = 1;
  long column = 1;
  bool after_cr = false;

  void Pass(int byte) {
    if (byte == '\n' && after_cr) {
      column = 1;
    } else if (byte == '\n' || byte == '\r') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    after_cr = byte == '\r';
  }
};

// Whether a line begins at `at` in `bytes`: after an LF, or after a CR that no LF follows (CR
// LF ends one line). `cr_before` tells whether a CR came just before bytes[0].
bool LineStartsAt(const std::string& bytes, std::size_t at, bool cr_before) {
  if (at == 0) return false;
  const char c = bytes[at - 1];
  if (c == '\n') return !(at == 1 && cr_before);
  return c == '\r' && (at == bytes.size() || bytes[at] != '\n');
}

// Up to `room` more bytes from `source`, after `first`; whether the file ended within them.
bool TakeRest(ByteSource& source, int first, std::size_t room, std::string& window) {
  if (first < 0) return true;
  window += static_cast<char>(first);
  for (std::size_t taken = 1; taken < room; ++taken) {
    const int byte = source.Next();
    if (byte < 0) return true;
    window += static_cast<char>(byte);
  }
  return false;
}

}  // namespace

std::optional<OutputDiff> DiffOutputs(const std::string& contestant_path,
                                      const std::string& expected_path) {
  // Only a plain file is compared; a link in the contestant's directory is not followed.
  const UntrustedFile contestant_file = OpenUntrusted(contestant_path);
  const UntrustedFile expected_file = OpenJuryFile(expected_path);
  if (!contestant_file.IsPlain() || !expected_file.IsPlain()) return std::nullopt;
  ByteSource contestant(contestant_file);
  ByteSource expected(expected_file);

  OutputDiff diff;
  Place place;
  std::string before;  // the last bytes both files share, at most 2 x kDiffBefore
  bool before_holds_start = true;
  int a = contestant.Next();
  int b = expected.Next();
  while (a == b && a >= 0) {
    place.Pass(a);
    before += static_cast<char>(a);
    if (before.size() > 2 * kDiffBefore) {
      before.erase(0, before.size() - kDiffBefore);
      before_holds_start = false;
    }
    ++diff.offset;
    a = contestant.Next();
    b = expected.Next();
  }
  if (a == b || contestant.failed() || expected.failed()) return std::nullopt;
  diff.line = place.line;
  diff.column = place.column;

  // At most kDiffBefore bytes before the difference: from the start of the line that holds
  // it, or of one of the two lines before, as far back as that reaches.
  const std::size_t keep = before.size() > kDiffBefore ? before.size() - kDiffBefore : 0;
  std::string shown = before.substr(keep);
  const bool at_file_start = before_holds_start && keep == 0;
  const bool cr_before = keep > 0 && before[keep - 1] == '\r';
  std::size_t start = 0;
  int line_starts = 0;
  for (std::size_t at = shown.size(); at > 0 && line_starts < 3; --at) {
    if (LineStartsAt(shown, at, cr_before)) {
      start = at;
      ++line_starts;
    }
  }
  if (line_starts < 3 && at_file_start) start = 0;
  const bool line_end_before = keep > 0 && (before[keep - 1] == '\n' || before[keep - 1] == '\r');
  diff.starts_in_line = start == 0 && !at_file_start && !line_end_before;
  long ends = 0;
  for (std::size_t at = start + 1; at <= shown.size(); ++at) {
    ends += LineStartsAt(shown, at, cr_before) ? 1 : 0;
  }
  shown.erase(0, start);
  diff.first_line = diff.line - ends;
  diff.at = shown.size();
  diff.contestant = shown;
  diff.expected = shown;
  const std::size_t room = kDiffWindow - shown.size();
  diff.contestant_ends = TakeRest(contestant, a, room, diff.contestant);
  diff.expected_ends = TakeRest(expected, b, room, diff.expected);
  return diff;
}

}  // namespace contest
