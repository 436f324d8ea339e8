#include "tools/contest/cli/jury_lines.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tools/contest/files/file_read.h"

namespace contest {

namespace {

constexpr char kEndOfFileMark = 0x1A;
constexpr std::size_t kQuotedBytes = 100;  // a longer line is cut, with its length said

// Splits the bytes as they come, chunk by chunk.
class LineSplitter {
 public:
  LineSplitter(const std::set<long>& wanted, JuryLines& lines) : wanted_(wanted), lines_(lines) {}

  void Take(std::string_view chunk) {
    for (const char c : chunk) Byte(c);
  }
  void Finish() {
    if (!line_.empty() || length_ > 0) EndLine();
  }

 private:
  void Byte(char c) {
    if (lines_.mark_line != 0) {
      lines_.text_after_mark = lines_.text_after_mark || static_cast<unsigned char>(c) > 0x20;
      return;
    }
    if (c == kEndOfFileMark) {
      ++length_;  // shown in its line, which may hold nothing else
      if (wanted_.contains(number_)) line_ += c;
      lines_.mark_line = number_;
      EndLine();
      return;
    }
    if (c == '\n' && after_cr_) {
      after_cr_ = false;
      return;
    }
    after_cr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      EndLine();
      return;
    }
    ++length_;
    if (wanted_.contains(number_) && line_.size() <= kQuotedBytes) line_ += c;
  }

  void EndLine() {
    if (wanted_.contains(number_)) lines_.quoted[number_] = Shown();
    line_.clear();
    length_ = 0;
    ++number_;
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
