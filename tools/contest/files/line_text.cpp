/*
 * Rewrites a text without line ends, and back, one character at a time. The backslash itself is
 * doubled, as otherwise a text holding a backslash and an n would read back as a line end.
 */
#include "tools/contest/files/line_text.h"

namespace contest {

std::string EscapedLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    if (c == '\\') {
      line += "\\\\";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line += c;
    }
  }
  return line;
}

std::optional<std::string> UnescapedLine(std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      text += line[i];
      continue;
    }
    // Steps onto the character after the backslash; a backslash that ends the line has none.
    if (++i == line.size()) return std::nullopt;
    if (line[i] == '\\') {
      text += '\\';
    } else if (line[i] == 'n') {
      text += '\n';
    } else if (line[i] == 'r') {
      text += '\r';
    } else {
      return std::nullopt;
    }
  }
  return text;
}

}  // namespace contest
