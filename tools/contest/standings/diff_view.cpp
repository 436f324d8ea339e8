/*
 * Writes the two byte windows of an OutputDiff as columns of an HTML table. DiffViewHtml writes
 * the frame and calls WindowHtml once per window with the same index and first line, so both
 * windows must begin at the same offset. WindowHtml builds numbered rows byte by byte, and
 * ShownByte turns each byte into escaped text or a visible sign.
 */
#include "tools/contest/standings/diff_view.h"

#include <cstdio>

namespace contest {

namespace {

// One byte as the view shows it.
std::string ShownByte(unsigned char c) {
  switch (c) {
    case ' ':
      return "<span class=\"ws\">&#183;</span>";  // middle dot
    case '\t':
      return "<span class=\"ws\">&#8594;</span>";  // rightwards arrow
    case '\r':
      return "<span class=\"ws end\">CR</span>";
    case '\n':
      return "<span class=\"ws end\">LF</span>";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      break;
  }
  if (c >= 0x21 && c < 0x7F) return std::string(1, static_cast<char>(c));
  // Bytes from 0x80 up land here too, shown by code and never decoded. The longest result has 30
  // characters, so it fits.
  char hex[48];
  std::snprintf(hex, sizeof hex, "<span class=\"byte\">\\x%02X</span>", c);
  return hex;
}

// One window as numbered lines; the byte at `differs` (an index in `bytes`, or bytes.size()
// when the file ends there) is marked, and its line.
std::string WindowHtml(const OutputDiff& diff, const std::string& bytes, bool ends,
                       std::size_t differs) {
  std::string html;
  long line = diff.first_line;
  std::string row;
  bool row_differs = false;
  auto end_row = [&] {
    html += std::string("<span class=\"row") + (row_differs ? " differs" : "") +
            "\"><span class=\"ln\">" + std::to_string(line) + "</span>" + row + "</span>";
    row.clear();
    row_differs = false;
    ++line;
  };
  if (diff.starts_in_line) row += "<span class=\"note\">&#8230;</span>";
  // The loop runs one step past the last byte, so that the end of the window gets a row and can
  // itself be the marked place.
  for (std::size_t at = 0; at <= bytes.size(); ++at) {
    if (at == differs) row_differs = true;
    if (at == bytes.size()) {
      std::string end;
      if (!ends) {
        end = "<span class=\"note\">&#8230; more follows</span>";
      } else {
        // After a line end the note stands alone on the next number: "A\r\n" gives row 1 and then
        // "end of file" on row 2, while "A" gets both notes on row 1.
        const bool line_ended = !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
        if (!bytes.empty() && !line_ended) end = "<span class=\"note\">no line end</span> ";
        end += "<span class=\"note\">end of file</span>";
      }
      row += at == differs ? "<mark>" + end + "</mark>" : end;
      end_row();
      break;
    }
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    const std::string shown = ShownByte(c);
    row += at == differs ? "<mark>" + shown + "</mark>" : shown;
    // CR LF ends one row, at the LF; a CR without an LF behind it in the window ends a row by
    // itself.
    const bool line_end =
        c == '\n' || (c == '\r' && (at + 1 >= bytes.size() || bytes[at + 1] != '\n'));
    if (line_end) end_row();
  }
  return html;
}

}  // namespace

// Both names go into the table as they are, so the caller must have escaped them.
std::string DiffViewHtml(const OutputDiff& diff, const std::string& contestant_name,
                         const std::string& expected_name) {
  return "<p class=\"diff-place\">First difference at line " + std::to_string(diff.line) +
         ", column " + std::to_string(diff.column) + " (byte " + std::to_string(diff.offset + 1) +
         ").</p>"
         "<table class=\"diff\"><thead><tr><th>" +
         contestant_name + "</th><th>" + expected_name + "</th></tr></thead><tbody><tr><td><pre>" +
         WindowHtml(diff, diff.contestant, diff.contestant_ends, diff.at) + "</pre></td><td><pre>" +
         WindowHtml(diff, diff.expected, diff.expected_ends, diff.at) +
         "</pre></td></tr></tbody></table>";
}

}  // namespace contest
