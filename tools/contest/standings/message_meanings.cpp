/*
 * Turns the Markdown tables of the docs into rows of written text and meaning, and finds the row
 * that a message's bytes fit. The compiled-in pages are parsed on the first call of
 * MessageMeanings. A lookup runs from MeaningOf through MatchesWritten, which splits a row's
 * written text with Pieces and lets Match try them against the bytes, collecting what the holes
 * held. MeaningHtml splits the same text again to name the values, so they must stay in the order
 * Match found them.
 */
#include "tools/contest/standings/message_meanings.h"

#include "tools/contest/standings/code_page.h"

namespace contest {

namespace {

// One piece of a written text: bytes to match as they are, or a hole that a number (N, M) or
// a place (LOCATION) fills.
struct Piece {
  enum class Kind { kBytes, kNumber, kPlace };
  Kind kind = Kind::kBytes;
  std::string bytes;  // the bytes, or the hole's name
};

bool IsWordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Appends to the last piece when that one holds bytes, so plain text and escapes side by side end
// up as one piece.
void AddBytes(std::vector<Piece>& pieces, std::string_view bytes) {
  if (pieces.empty() || pieces.back().kind != Piece::Kind::kBytes) pieces.push_back({});
  pieces.back().bytes.append(bytes);
}

// The pieces of a written text; a console line's line end is left out, since lines are
// matched without theirs.
std::vector<Piece> Pieces(std::string_view written) {
  constexpr std::string_view kLineEnd = "\\r\\n";
  if (written.size() >= kLineEnd.size() &&
      written.substr(written.size() - kLineEnd.size()) == kLineEnd) {
    written.remove_suffix(kLineEnd.size());
  }
  std::vector<Piece> pieces;
  std::size_t at = 0;
  while (at < written.size()) {
    // An escape needs both hex digits within the text: `\x82` gives 8 * 16 + 2 = 130 as one byte.
    // A backslash that starts no known escape stands for itself.
    if (written[at] == '\\' && at + 3 < written.size() && written[at + 1] == 'x' &&
        HexValue(written[at + 2]) >= 0 && HexValue(written[at + 3]) >= 0) {
      AddBytes(pieces, std::string(1, static_cast<char>(HexValue(written[at + 2]) * 16 +
                                                        HexValue(written[at + 3]))));
      at += 4;
    } else if (written.substr(at, 2) == "\\r" || written.substr(at, 2) == "\\n") {
      AddBytes(pieces, written[at + 1] == 'r' ? "\r" : "\n");
      at += 2;
    } else if (IsWordByte(written[at])) {
      // The whole run of letters and digits is taken before it is compared, so the N of `N-edik`
      // is a hole while the N of `NEM` stays plain text.
      std::size_t end = at;
      while (end < written.size() && IsWordByte(written[end])) ++end;
      const std::string_view word = written.substr(at, end - at);
      if (word == "N" || word == "M") {
        pieces.push_back({Piece::Kind::kNumber, std::string(word)});
      } else if (word == "LOCATION") {
        pieces.push_back({Piece::Kind::kPlace, std::string(word)});
      } else {
        AddBytes(pieces, word);
      }
      at = end;
    } else {
      AddBytes(pieces, written.substr(at, 1));
      ++at;
    }
  }
  return pieces;
}

// Matches the pieces from index `piece` on against all of `bytes`, one piece per call. On success
// `values` has gained one entry per hole; on failure it is back to what it was on entry, so the
// caller can try another length.
bool Match(const std::vector<Piece>& pieces, std::size_t piece, std::string_view bytes,
           std::vector<std::string>& values) {
  if (piece == pieces.size()) return bytes.empty();
  const Piece& p = pieces[piece];
  if (p.kind == Piece::Kind::kBytes) {
    // The comparison must come first: it proves that `bytes` is at least as long as the piece, and
    // substr throws when its start lies past the end.
    return bytes.substr(0, p.bytes.size()) == p.bytes &&
           Match(pieces, piece + 1, bytes.substr(p.bytes.size()), values);
  }
  if (p.kind == Piece::Kind::kNumber) {
    // A number is all its digits, with a minus sign before them.
    std::size_t size = bytes.substr(0, 1) == "-" ? 1 : 0;
    const std::size_t sign = size;
    while (size < bytes.size() && bytes[size] >= '0' && bytes[size] <= '9') ++size;
    if (size == sign) return false;
    values.emplace_back(bytes.substr(0, size));
    if (Match(pieces, piece + 1, bytes.substr(size), values)) return true;
    values.pop_back();
    return false;
  }
  // A place needs at least one byte, and the longest is tried first. For `at LOCATION.` against
  // `at /c/R:4.` it first takes `/c/R:4.`, which leaves nothing for the final `.`; one byte less
  // then fits.
  for (std::size_t size = bytes.size(); size >= 1; --size) {
    values.emplace_back(bytes.substr(0, size));
    if (Match(pieces, piece + 1, bytes.substr(size), values)) return true;
    values.pop_back();
  }
  return false;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The page shows the message itself, so the example of how it looks is left out.
std::string WithoutShownAs(std::string_view meaning) {
  const std::size_t at = meaning.find(" Shown as `");
  return std::string(at == std::string_view::npos ? meaning : meaning.substr(0, at));
}

// The written text lies between the first two backticks, the meaning between the last two bars;
// columns in between are passed over. In "| `N` | x | why |" the backticks are at 2 and 4 and
// those bars at 10 and 16, which gives N and why. When the last two bars do not both follow the
// written text, the row yields nothing.
std::optional<MessageMeaning> ParseRow(std::string_view checker, std::string_view row) {
  const std::size_t open = row.find('`');
  const std::size_t close = open == std::string_view::npos ? open : row.find('`', open + 1);
  const std::size_t last_bar = row.rfind('|');
  const std::size_t bar_before =
      last_bar == 0 ? std::string_view::npos : row.rfind('|', last_bar - 1);
  if (close == std::string_view::npos || bar_before == std::string_view::npos ||
      bar_before <= close) {
    return std::nullopt;
  }
  return MessageMeaning{
      std::string(checker), std::string(row.substr(open + 1, close - open - 1)),
      WithoutShownAs(Trimmed(row.substr(bar_before + 1, last_bar - bar_before - 1)))};
}

}  // namespace

std::vector<MessageMeaning> ParseMessageTables(std::string_view checker, std::string_view page) {
  std::vector<MessageMeaning> rows;
  bool in_table = false;  // of "written" rows
  std::string_view previous;
  while (!page.empty()) {
    const std::size_t end = page.find('\n');
    const std::string_view line = page.substr(0, end);
    page.remove_prefix(end == std::string_view::npos ? page.size() : end + 1);
    if (line.substr(0, 4) == "|---") {
      // A header is recognized only when its separator line comes, by looking at the line before;
      // each separator decides afresh.
      in_table = previous.substr(0, 10) == "| written ";
    } else if (line.substr(0, 1) != "|") {
      in_table = false;
    } else if (in_table && line.substr(0, 3) == "| `") {
      if (std::optional<MessageMeaning> row = ParseRow(checker, line)) rows.push_back(*row);
    }
    previous = line;
  }
  return rows;
}

const std::vector<MessageMeaning>& MessageMeanings() {
  // Built once, on first use, and not changed afterwards, so the row pointers that MeaningOf hands
  // out stay valid.
  static const std::vector<MessageMeaning> meanings = [] {
    std::vector<MessageMeaning> all;
    for (std::size_t doc = 0; doc < kMessageDocCount; ++doc) {
      std::vector<MessageMeaning> rows =
          ParseMessageTables(kMessageDocs[doc].checker, kMessageDocs[doc].text);
      all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
  }();
  return meanings;
}

bool MatchesWritten(std::string_view written, std::string_view bytes,
                    std::vector<std::string>* values) {
  std::vector<std::string> found;
  if (!Match(Pieces(written), 0, bytes, found)) return false;
  if (values != nullptr) *values = std::move(found);
  return true;
}

std::optional<FoundMeaning> MeaningOf(std::string_view bytes, std::string_view checker) {
  // The checker's own table, the harness's and shared ones, then any checker's.
  for (int round = 0; round < 3; ++round) {
    // With no checker, round 1 already covers the rows with an empty name. With a known one, the
    // search ends before round 2, so another checker's row is not returned for it.
    if (round == 0 && checker.empty()) continue;
    if (round == 2 && !checker.empty()) break;
    for (const MessageMeaning& row : MessageMeanings()) {
      const bool in_round = round == 0   ? row.checker == checker
                            : round == 1 ? row.checker.empty()
                                         : !row.checker.empty();
      FoundMeaning found;
      if (in_round && MatchesWritten(row.written, bytes, &found.values)) {
        found.row = &row;
        return found;
      }
    }
  }
  return std::nullopt;
}

std::string MeaningHtml(const FoundMeaning& found) {
  std::string html;
  bool in_code = false;
  for (char c : found.row->meaning) {
    if (c == '`') {
      html += in_code ? "</code>" : "<code>";
      in_code = !in_code;
    } else {
      html += HtmlEscaped(std::string_view(&c, 1));
    }
  }
  if (in_code) html += "</code>";
  std::string filled;
  std::size_t value = 0;
  for (const Piece& piece : Pieces(found.row->written)) {
    // Holes and values pair up by order alone; holes beyond the last value are left out.
    if (piece.kind == Piece::Kind::kBytes || value >= found.values.size()) continue;
    filled += (filled.empty() ? "" : ", ") + piece.bytes + " = " +
              HtmlEscaped(MessageToUtf8(found.values[value++]));
  }
  return filled.empty() ? html : html + " (" + filled + ")";
}

}  // namespace contest
