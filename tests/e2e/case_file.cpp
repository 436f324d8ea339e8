/*
 * Builds Case records from a case file in three passes. Physical lines are first joined into
 * logical ones, then sorted into defaults, named fixtures and cases, and last replayed into a
 * fresh Case for each case. A Cursor reads one logical line from left to right, and the helpers
 * share its position, so the order of their calls is the grammar. Malformed input leaves by an
 * exception carrying path and line. The {contest} placeholder passes through parsing untouched;
 * Substitute replaces it once the directory is known.
 */
#include "case_file.h"

#include <fstream>
#include <stdexcept>

#include "testlib/file_names.h"

namespace e2e {

namespace {

// The number is that of the first physical line, so an error in a continued string is reported
// where its directive starts.
struct Line {
  int number;
  std::string text;
};

[[noreturn]] void Fail(const std::string& path, int line, const std::string& what) {
  throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

// Gives -1 for anything but a hex digit, which lets Piece test both digits before it uses either.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Walks one logical line: a directive with the continuation lines of its string joined on.
class Cursor {
 public:
  // Only references are kept: the path and the line must outlive the cursor.
  Cursor(const std::string& path, const Line& line) : path_(path), line_(line) {}

  // The qualified name is needed because this member hides the free function.
  [[noreturn]] void Fail(const std::string& what) const { e2e::Fail(path_, line_.number, what); }

  // Ends at a blank or the end of the line and gives an empty string when nothing is left; callers
  // use that to detect a missing word or the end. Since only blanks separate words, the "=" of a
  // directive must stand apart from the name.
  std::string Word() {
    SkipBlanks();
    std::size_t start = at_;
    while (at_ < Text().size() && Text()[at_] != ' ' && Text()[at_] != '\t') ++at_;
    return Text().substr(start, at_ - start);
  }

  bool AtQuote() {
    SkipBlanks();
    return at_ < Text().size() && Text()[at_] == '"';
  }

  // One or more quoted pieces, joined.
  std::string String() {
    if (!AtQuote()) Fail("expected a quoted string");
    std::string joined;
    while (AtQuote()) joined += Piece();
    return joined;
  }

  std::string Rest() {
    SkipBlanks();
    return Text().substr(at_);
  }

 private:
  const std::string& Text() const { return line_.text; }

  void SkipBlanks() {
    while (at_ < Text().size() && (Text()[at_] == ' ' || Text()[at_] == '\t')) ++at_;
  }

  // Must be called with the position on an opening quote, as AtQuote leaves it.
  std::string Piece() {
    const std::string& text = Text();
    ++at_;  // the opening quote
    std::string bytes;
    while (at_ < text.size() && text[at_] != '"') {
      char c = text[at_++];
      if (c != '\\') {
        bytes += c;
        continue;
      }
      if (at_ >= text.size()) Fail("a backslash ends the line");
      char e = text[at_++];
      switch (e) {
        case 'r':
          bytes += '\r';
          break;
        case 'n':
          bytes += '\n';
          break;
        case 't':
          bytes += '\t';
          break;
        case '\\':
          bytes += '\\';
          break;
        case '"':
          bytes += '"';
          break;
        // Takes two digits and no more, unlike C: \x414 is the byte 4 * 16 + 1 = 65 followed by
        // the character 4. Looking ahead is bounded by the text, so a string cut short fails
        // instead of being read past its end.
        case 'x': {
          int high = at_ < text.size() ? HexValue(text[at_]) : -1;
          int low = at_ + 1 < text.size() ? HexValue(text[at_ + 1]) : -1;
          if (high < 0 || low < 0) Fail("\\x needs exactly two hex digits");
          bytes += static_cast<char>(high * 16 + low);
          at_ += 2;
          break;
        }
        default:
          Fail(std::string("unknown escape \\") + e);
      }
    }
    if (at_ >= text.size()) Fail("unterminated string");
    ++at_;  // the closing quote
    return bytes;
  }

  const std::string& path_;
  const Line& line_;
  std::size_t at_ = 0;
};

std::uint32_t ParseNumber(Cursor& cursor, const std::string& word) {
  try {
    std::size_t used = 0;
    // Base 0 lets the prefix choose: 16, 0x10 and 020 are the same number. An empty word makes
    // stoll throw, which ends in the same message as trailing characters do.
    long long value = std::stoll(word, &used, 0);
    if (used != word.size()) throw std::invalid_argument(word);
    return static_cast<std::uint32_t>(value);
  } catch (const std::exception&) {
    cursor.Fail("expected a number, not '" + word + "'");
  }
}

// Consumes the rest of the line, including the check that nothing follows the value.
FileEntry ParseValue(Cursor& cursor) {
  FileEntry entry;
  if (cursor.AtQuote()) {
    entry.bytes = cursor.String();
  } else {
    std::string kind = cursor.Word();
    if (kind == "ticks") {
      for (int field = 0; field < 2; ++field) {
        std::uint32_t value = ParseNumber(cursor, cursor.Word());
        // Lowest byte first, whatever the host's byte order: "ticks 1 258" gives 01 00 00 00 02 01
        // 00 00.
        for (int shift = 0; shift < 32; shift += 8) {
          entry.bytes += static_cast<char>(value >> shift);
        }
      }
    } else if (kind == "link") {
      entry.kind = FileEntry::Kind::kLink;
      entry.bytes = cursor.String();
    } else if (kind == "fifo") {
      entry.kind = FileEntry::Kind::kFifo;
    } else if (kind == "dir") {
      entry.kind = FileEntry::Kind::kDirectory;
    } else {
      cursor.Fail("unknown file value '" + kind + "'");
    }
  }
  // An empty word here means the line ended after the value. After "readonly" the next word is
  // fetched, so the check below covers both forms.
  std::string modifier = cursor.Word();
  if (modifier == "readonly") {
    entry.read_only = true;
    modifier = cursor.Word();
  }
  if (!modifier.empty()) cursor.Fail("unexpected '" + modifier + "'");
  return entry;
}

std::string FileName(Cursor& cursor) {
  std::string name = cursor.Word();
  if (name.empty()) cursor.Fail("a file name is missing");
  if (cursor.Word() != "=") cursor.Fail("expected '=' after " + name);
  return name;
}

void ExpectEnd(Cursor& cursor) {
  if (!cursor.Word().empty()) cursor.Fail("unexpected text at the end of the line");
}

// Single settings and files of the same name are overwritten by a later directive, while absent
// names add up. The caller relies on this to let a case override its defaults.
void ApplyDirective(Cursor& cursor, Case& c, const std::string& keyword) {
  if (keyword == "checker") {
    c.checker = cursor.Word();
  } else if (keyword == "install") {
    c.install_name = cursor.Word();
  } else if (keyword == "contest-path") {
    c.contest_path = cursor.Word();
  } else if (keyword == "start") {
    std::string how = cursor.Word();
    if (how != "path" && how != "bare") cursor.Fail("start is 'path' or 'bare'");
    c.start_bare = how == "bare";
  } else if (keyword == "host") {
    if (cursor.Word() != "posix") cursor.Fail("host is 'posix'");
    c.posix_only = true;
  } else if (keyword == "contest") {
    std::string name = FileName(cursor);
    c.contest_files[name] = ParseValue(cursor);
    // ParseValue has already checked the end of the line.
    return;
  } else if (keyword == "work") {
    std::string name = FileName(cursor);
    c.work_files[name] = ParseValue(cursor);
    return;
  } else if (keyword == "exit") {
    c.exit_code = static_cast<int>(ParseNumber(cursor, cursor.Word()));
  } else if (keyword == "stdout") {
    if (cursor.Word() != "=") cursor.Fail("expected '=' after stdout");
    c.expected_stdout = cursor.String();
  } else if (keyword == "expect") {
    std::string name = FileName(cursor);
    c.expected_files[name] = cursor.String();
  } else if (keyword == "absent") {
    c.absent_files.push_back(cursor.Word());
  } else {
    cursor.Fail("unknown directive '" + keyword + "'");
  }
  ExpectEnd(cursor);
}

}  // namespace

std::vector<Case> ParseCaseFile(const std::string& path, const std::string& group) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  // Logical lines: a line that begins with a quote goes on the string of the line before.
  std::vector<Line> lines;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    if (text[first] == '"') {
      if (lines.empty()) Fail(path, number, "a string continues nothing");
      // The space keeps the pieces apart and the indentation is cut. Blank and comment lines were
      // skipped before, so they may stand between the pieces.
      lines.back().text.append(" ").append(text, first);
    } else {
      lines.push_back({number, text});
    }
  }

  // Lines before the first fixture or case are defaults of every case in the file.
  std::map<std::string, std::vector<const Line*>> fixtures;
  std::vector<const Line*> defaults;
  std::vector<std::pair<const Line*, std::vector<const Line*>>> cases;
  std::vector<const Line*>* collecting = &defaults;
  for (const Line& line : lines) {
    Cursor cursor(path, line);
    std::string keyword = cursor.Word();
    if (keyword == "fixture") {
      // A map keeps its elements in place as it grows, so this pointer stays valid. A fixture name
      // met again goes on collecting into the same list.
      collecting = &fixtures[cursor.Word()];
    } else if (keyword == "case") {
      cases.emplace_back(&line, std::vector<const Line*>{});
      // Taken anew after each insertion, because growing the vector moves its elements.
      collecting = &cases.back().second;
    } else {
      collecting->push_back(&line);
    }
  }

  // The lambda receives itself as an argument since it cannot name itself in its own initialiser;
  // the recursion lets a fixture use another one. Fixtures are all collected by now, so a case may
  // use one defined further down.
  auto apply = [&](Case& c, const std::vector<const Line*>& which, auto& self) -> void {
    for (const Line* line : which) {
      Cursor cursor(path, *line);
      std::string keyword = cursor.Word();
      if (keyword == "use") {
        std::string name = cursor.Word();
        auto fixture = fixtures.find(name);
        if (fixture == fixtures.end()) cursor.Fail("no fixture named " + name);
        self(c, fixture->second, self);
      } else {
        ApplyDirective(cursor, c, keyword);
      }
    }
  };

  std::vector<Case> result;
  for (const auto& [title, which] : cases) {
    Cursor cursor(path, *title);
    cursor.Word();  // "case"
    std::string heading = cursor.Rest();
    Case c;
    // Without a colon find gives npos, and the whole heading becomes the name.
    c.name = heading.substr(0, heading.find(':'));
    if (c.name.empty()) cursor.Fail("a case needs a name");
    c.source = path + ":" + std::to_string(title->number);
    c.group = group;
    c.checker = group;
    // Defaults go first so that the case's own lines win.
    apply(c, defaults, apply);
    apply(c, which, apply);
    // Derived only after all directives, when the checker's name is final.
    if (c.install_name.empty()) c.install_name = testlib::UpperCased(c.checker).View();
    result.push_back(std::move(c));
  }
  return result;
}

std::string Substitute(std::string text, const std::string& contest_dir) {
  const std::string placeholder = "{contest}";
  // The search resumes behind the inserted text, so a directory that itself contains the
  // placeholder is not expanded again.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + contest_dir.size())) {
    text.replace(at, placeholder.size(), contest_dir);
  }
  return text;
}

}  // namespace e2e
