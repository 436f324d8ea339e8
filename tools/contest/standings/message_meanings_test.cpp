#include "tools/contest/standings/message_meanings.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace contest {
namespace {

std::string SourceFile(const std::string& path) {
  std::ifstream in(std::string(CONTEST_EXAMPLES_DIR) + "/../" + path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A message as a checker writes it from a table's written text: its escapes as bytes, N and M
// as numbers, LOCATION as a place.
std::string Example(const std::string& written) {
  std::string bytes;
  for (std::size_t at = 0; at < written.size();) {
    if (written.compare(at, 2, "\\x") == 0) {
      bytes += static_cast<char>(std::stoi(written.substr(at + 2, 2), nullptr, 16));
      at += 4;
    } else if (written.compare(at, 4, "\\r\\n") == 0 && at + 4 == written.size()) {
      at += 4;
    } else if ((written[at] == 'N' || written[at] == 'M') &&
               (at == 0 || !std::isalnum(static_cast<unsigned char>(written[at - 1]))) &&
               (at + 1 == written.size() ||
                !std::isalnum(static_cast<unsigned char>(written[at + 1])))) {
      bytes += written[at] == 'N' ? "-26" : "25";
      ++at;
    } else if (written.compare(at, 8, "LOCATION") == 0) {
      bytes += "/contest/ROUTE.be3:4:9";
      at += 8;
    } else {
      bytes += written[at++];
    }
  }
  return bytes;
}

// The compiled-in tables are the docs' own, row for row, and each row's example finds its
// meaning: the page says what the docs say.
TEST(MessageMeanings, AreTheDocsTables) {
  std::vector<std::pair<std::string, std::string>> pages = {{"", "docs/messages.md"}};
  for (const char* checker :
       {"answers", "boxes", "cityord", "cityset", "cover", "maxroute", "quantity", "site"}) {
    pages.emplace_back(checker, std::string("checkers/") + checker + "/README.md");
  }
  std::size_t rows = 0;
  for (const auto& [checker, path] : pages) {
    const std::string page = SourceFile(path);
    ASSERT_FALSE(page.empty()) << path;
    // The rows as the docs hold them now: every "| `" line of a table headed "| written".
    std::istringstream lines(page);
    std::string line;
    std::string previous;
    bool in_table = false;
    std::vector<std::string> written;
    while (std::getline(lines, line)) {
      if (line.rfind("|---", 0) == 0) in_table = previous.rfind("| written ", 0) == 0;
      if (line.rfind('|', 0) != 0) in_table = false;
      if (in_table && line.rfind("| `", 0) == 0) {
        written.push_back(line.substr(3, line.find('`', 3) - 3));
      }
      previous = line;
    }
    std::vector<std::string> compiled;
    for (const MessageMeaning& row : MessageMeanings()) {
      if (row.checker == checker) compiled.push_back(row.written);
    }
    EXPECT_EQ(compiled, written) << path;
    rows += written.size();
    for (const std::string& text : written) {
      std::optional<FoundMeaning> found = MeaningOf(Example(text), checker);
      ASSERT_TRUE(found) << path << ": " << text;
      // The first row that the example fits: an earlier row may fit it too (HELYES in the
      // shared table and in the checker's), but then with the same text.
      EXPECT_TRUE(found->row->written == text || MatchesWritten(text, Example(found->row->written)))
          << path << ": " << text << " found " << found->row->written;
    }
  }
  EXPECT_EQ(MessageMeanings().size(), rows);
  EXPECT_GT(rows, 40u);
}

TEST(MessageMeanings, FillInTheNumbersAndPlaces) {
  struct Case {
    const char* bytes;
    const char* checker;
    const char* html;
  };
  const Case cases[] = {
      {"HIBA: A helyes eredm\x82ny 26 \x82s nem 25", "maxroute",
       "the claimed total M is not the best total N (N = 26, M = 25)"},
      {"HIBA: A helyes eredm\x82ny 26 \x82s nem -25", "",
       "the contestant&#39;s result M is not the "
       "expected result N. (N = 26, M = -25)"},
      {"HIBA: Az 12-edik v\xA0lasz nem helyes", "answers",
       "answer N is the first that differs (the suffix is always <code>-edik</code>, whatever N) "
       "(N = 12)"},
      {"HELYES", "boxes", "valid boxes with the jury&#39;s total: 1 point"},
      {"Runtime error 106 at /c/ROUTE.be3:4:9.", "maxroute", nullptr},
      {"HIBA: Nem intervallum ", "cover",
       "a start above its end, in either interval; the text ends with one blank"},
  };
  for (const Case& c : cases) {
    std::optional<FoundMeaning> found = MeaningOf(c.bytes, c.checker);
    ASSERT_TRUE(found) << c.bytes;
    if (c.html != nullptr) {
      EXPECT_EQ(MeaningHtml(*found), c.html) << c.bytes;
    }
  }
  std::optional<FoundMeaning> error = MeaningOf("Runtime error 106 at /c/ROUTE.be3:4:9.", "");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->values, (std::vector<std::string>{"106", "/c/ROUTE.be3:4:9"}));
  // Not a message of any table: no meaning rather than a wrong one.
  for (const char* bytes : {"HIBA: something else", "HIBA: Az x-edik v\xA0lasz nem helyes",
                            "HELYES!", "", "HIBA: Nem intervallum"}) {
    EXPECT_FALSE(MeaningOf(bytes, "cover")) << bytes;
  }
}

}  // namespace
}  // namespace contest
