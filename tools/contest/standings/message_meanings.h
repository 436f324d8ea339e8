// The English meaning of every checker message and console line, for the page: taken from the
// tables of the docs themselves (docs/messages.md for the harness and the messages several
// checkers share, checkers/NAME/README.md for each checker's own), which the build compiles
// in, so the page and the docs say the same.
//
// A table row gives the text as its bytes are written (`\xHH` a byte, `\r\n` a line end) with
// `N` and `M` standing for numbers and `LOCATION` for a place, and its meaning in the last
// column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contest {

// One page of the docs, compiled in.
struct MessageDoc {
  std::string_view checker;  // empty for docs/messages.md
  std::string_view text;     // the page's Markdown
};
extern const MessageDoc kMessageDocs[];
extern const std::size_t kMessageDocCount;

struct MessageMeaning {
  std::string checker;  // empty for the harness and the shared messages
  std::string written;  // as the table writes it
  std::string meaning;  // Markdown: `code` spans
};

// Every row of the tables whose first column is "written", in the order of the pages.
std::vector<MessageMeaning> ParseMessageTables(std::string_view checker, std::string_view page);
const std::vector<MessageMeaning>& MessageMeanings();

// Whether `bytes` (a message, or a console line without its line end) is what `written` stands
// for; `values` then gets the numbers and places in the order they stand.
bool MatchesWritten(std::string_view written, std::string_view bytes,
                    std::vector<std::string>* values = nullptr);

struct FoundMeaning {
  const MessageMeaning* row = nullptr;
  std::vector<std::string> values;  // what N, M and LOCATION stand for here
};

// The meaning of a message of `checker`'s (empty when the checker is not known): its own
// table's first, then the harness's and the shared ones, then, for a checker not known, any
// checker's.
std::optional<FoundMeaning> MeaningOf(std::string_view bytes, std::string_view checker);

// The meaning as HTML: Markdown code spans as <code>, and what N, M and LOCATION stood for:
// "the claimed total M is not the best total N (N = 26, M = 25)".
std::string MeaningHtml(const FoundMeaning& found);

}  // namespace contest
