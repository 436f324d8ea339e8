/*
 * Streams a file once through LineSplitter, which keeps the text of the wanted lines only and
 * notes where the first 0x1A stands. ReadJuryLines hands it each chunk through Take and then calls
 * Finish, without which a last line with no line end would be lost. A chunk may end anywhere, so
 * the open line, its length and a pending CR are held in members between calls. Quoted turns the
 * kept bytes into visible ASCII.
 */
#include "tools/contest/cli/jury_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tools/contest/files/file_read.h"

namespace contest {

namespace {

constexpr char kEndOfFileMark = 0x1A;
constexpr std::size_t kQuotedBytes = 100;  // a longer line is cut, with its length said

bool EndsALine(char c) {
  return c == '\r' || c == '\n' || c == kEndOfFileMark;
}

// Splits the bytes as they come, chunk by chunk: the bytes between line ends go in a run, and
// are kept only for a wanted line.
class LineSplitter {
 public:
  LineSplitter(const std::set<long>& wanted, JuryLines& lines) : wanted_(wanted), lines_(lines) {}

  void Take(std::string_view chunk) {
    while (!chunk.empty()) {
      if (lines_.mark_line != 0) {
        lines_.text_after_mark = lines_.text_after_mark || std::ranges::any_of(chunk, [](char c) {
                                   return static_cast<unsigned char>(c) > 0x20;
                                 });
        return;
      }
      const std::size_t run = std::ranges::find_if(chunk, EndsALine) - chunk.begin();
      if (run > 0) Bytes(chunk.substr(0, run));
      if (run == chunk.size()) return;
      End(chunk[run]);
      chunk.remove_prefix(run + 1);
    }
  }

  void Finish() {
    if (length_ > 0) EndLine();
  }

 private:
  void Bytes(std::string_view bytes) {
    after_cr_ = false;
    length_ += bytes.size();
    if (wanted_line_ && line_.size() <= kQuotedBytes) {
      line_.append(bytes.substr(0, kQuotedBytes + 1 - line_.size()));
    }
  }

  void End(char c) {
    if (c == '\n' && after_cr_) {  // the LF of a CR LF
      after_cr_ = false;
      return;
    }
    if (c == kEndOfFileMark) {
      Bytes(std::string_view(&c, 1));  // shown in its line, which may hold nothing else
      // Set before EndLine moves number_ on, so it names the line the mark stands in; from then on
      // Take only looks for a byte above 0x20.
      lines_.mark_line = number_;
    }
    EndLine();
    after_cr_ = c == '\r';
  }

  void EndLine() {
    if (wanted_line_) lines_.quoted[number_] = Shown();
    line_.clear();
    length_ = 0;
    wanted_line_ = wanted_.contains(++number_);
  }

  std::string Shown() const {
    if (length_ <= kQuotedBytes) return Quoted(line_);
    return Quoted(line_.substr(0, kQuotedBytes)) + "... (" + std::to_string(length_) + " bytes)";
  }

  const std::set<long>& wanted_;
  JuryLines& lines_;
  std::string line_;
  std::size_t length_ = 0;
  long number_ = 1;
  bool wanted_line_ = wanted_.contains(1);
  bool after_cr_ = false;
};

}  // namespace

JuryLines ReadJuryLines(const std::string& path, const std::set<long>& wanted) {
  JuryLines lines;
  LineSplitter splitter(wanted, lines);
  const UntrustedFile file = OpenJuryFile(path);
  int error = 0;
  ReadUntrusted(
      file, UINT64_MAX,
      [&](std::string_view chunk) {
        splitter.Take(chunk);
        return true;
      },
      error);
  splitter.Finish();
  return lines;
}

std::string Quoted(const std::string& line) {
  std::string quoted = "`";
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F || c == '\\') {
      // Four characters and the closing NUL. A backslash comes out as \x5C, so the two characters
      // \t in a file are not taken for a tab.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "`";
}

}  // namespace contest
