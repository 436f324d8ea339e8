// The standings page in a real browser: headless Chromium loads the page the tool wrote from
// its file, a script clicks column headings as a person would, and the test reads the
// rendered table back from the browser's DOM.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"
#include "tools/process/process.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunTool;
using testing::TempDir;
using testing::WriteFile;

constexpr std::chrono::seconds kBrowserTimeLimit{120};

std::string FindChromium() {
  const char* path = ::getenv("PATH");
  std::string_view entries = path != nullptr ? path : "";
  while (!entries.empty()) {
    std::size_t colon = entries.find(':');
    std::string candidate = std::string(entries.substr(0, colon)) + "/chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    entries.remove_prefix(colon + 1);
  }
  return {};
}

// The DOM as the browser holds it once the page has loaded and its scripts have run.
std::string DumpDom(const std::string& chromium, const std::string& page) {
  TempDir profile;
  std::vector<std::string> words = {chromium,
                                    "--headless",
                                    "--disable-gpu",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--user-data-dir=" + profile.Path()};
  if (::geteuid() == 0) words.push_back("--no-sandbox");  // its sandbox refuses to run as root
  words.insert(words.end(), {"--dump-dom", "file://" + page});
  process::Spec spec;
  spec.argv = std::move(words);
  spec.errors = process::Sink::kNull;
  spec.timeout = kBrowserTimeLimit;  // a browser that hangs is ended, with all it started
  process::Result result = process::RunProcess(spec);
  EXPECT_TRUE(result.Succeeded()) << "chromium status " << result.ShellStatus();
  return result.output;
}

std::string TextOf(std::string_view html) {
  std::string text;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') in_tag = true;
    if (!in_tag) text += c;
    if (c == '>') in_tag = false;
  }
  for (auto [entity, byte] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at)) {
      text.replace(at, std::string_view(entity).size(), byte);
      ++at;
    }
  }
  return text;
}

// The texts of the cells in every row of the standings table's body, in DOM order.
std::vector<std::vector<std::string>> StandingsRows(const std::string& dom) {
  std::vector<std::vector<std::string>> rows;
  std::size_t table = dom.find("id=\"standings\"");
  std::size_t body = dom.find("<tbody>", table);
  std::size_t end = dom.find("</tbody>", body);
  if (table == std::string::npos || body == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << "no standings table in the DOM";
    return rows;
  }
  std::string_view rest = std::string_view(dom).substr(body, end - body);
  for (std::size_t row = rest.find("<tr"); row != std::string_view::npos;
       row = rest.find("<tr", row + 1)) {
    std::size_t row_end = rest.find("</tr>", row);
    std::string_view cells = rest.substr(row, row_end - row);
    std::vector<std::string>& texts = rows.emplace_back();
    for (std::size_t cell = cells.find("<td"); cell != std::string_view::npos;
         cell = cells.find("<td", cell + 1)) {
      std::size_t open_end = cells.find('>', cell);
      std::size_t close = cells.find("</td>", open_end);
      texts.push_back(TextOf(cells.substr(open_end + 1, close - open_end - 1)));
    }
  }
  return rows;
}

std::vector<std::string> Column(const std::vector<std::vector<std::string>>& rows,
                                std::size_t column) {
  std::vector<std::string> values;
  for (const std::vector<std::string>& row : rows) {
    values.push_back(column < row.size() ? row[column] : "(no cell)");
  }
  return values;
}

class StandingsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) GTEST_SKIP() << "no chromium in PATH (Debian: apt-get install chromium)";

    testing::WriteAnswersContest(contest_.Path(), 3);
    WriteFile(contest_ / "verseny.dat",
              "2\r\n"
              "ANSWERS\r\n5\r\n3\r\n1\r\n1 1 1\r\n"
              "MAXROUTE\r\n5\r\n2\r\n2\r\n1 1\r\n1 1\r\n");
    for (const char* test : {"1", "2"}) {
      WriteFile(contest_ / (std::string("MAXROUTE.be") + test), "2\r\n1 1 5\r\n2 2 7\r\n");
      WriteFile(contest_ / (std::string("MAXROUTE.ki") + test), "12\r\n");
    }
    fs::create_symlink(testing::CheckerPath("maxroute"), contest_ / "MAXROUTE");

    // Totals 3, 4, 4 and 2; the name with markup must show as text; dan's ANSWERS cannot be
    // graded, since a directory holds its grade file's name.
    Contestant("ann", {true, true, true}, {"", ""});
    Contestant("bob", {false, false, false}, {"12\r\n1 2\r\n", "12\r\n1 2\r\n"});
    Contestant("cy<i>&", {true, false, true}, {"12\r\n2 1\r\n", "12\r\n2 1\r\n"});
    Contestant("dan", {true, true, true}, {"12\r\n1 2\r\n", ""});
    fs::create_directory(work_ / "dan/ANSWERS.grd");

    std::vector<std::string> arguments = {"grade", contest_.Path()};
    arguments.insert(arguments.end(), dirs_.begin(), dirs_.end());
    arguments.insert(arguments.end(), {"--output", out_.Path()});
    ASSERT_EQ(RunTool(arguments).exit_code, 1);
    page_ = ReadFile(out_ / "standings.html");
  }

  void Contestant(const std::string& name, const std::vector<bool>& answers,
                  const std::vector<std::string>& routes) {
    const std::string dir = work_ / name;
    testing::WriteAnswersContestant(dir, answers);
    WriteFile(dir + "/MAXROUTE.exe", "");
    for (std::size_t t = 0; t < routes.size(); ++t) {
      std::string suffix = std::to_string(t + 1);
      WriteFile(dir + "/MAXROUTE.st" + suffix, testing::TimeRecord(91));
      if (!routes[t].empty()) WriteFile(dir + "/MAXROUTE.ki" + suffix, routes[t]);
    }
    dirs_.push_back(dir);
  }

  // The page as the tool wrote it, with a script at its end that clicks the headings named.
  std::string DomAfterClicks(const std::vector<std::string>& headings) {
    std::string script = "<script>\nvar headings = document.querySelectorAll('#standings th');\n";
    for (const std::string& heading : headings) {
      script += "Array.prototype.filter.call(headings, function (h) { return h.textContent === '" +
                heading + "'; })[0].click();\n";
    }
    script += "</script>\n";
    std::string page = page_;
    std::size_t body_end = page.rfind("</body>");
    EXPECT_NE(body_end, std::string::npos);
    page.insert(body_end, script);
    TempDir dir;
    WriteFile(dir / "standings.html", page);
    return DumpDom(chromium_, dir / "standings.html");
  }

  std::string chromium_;
  TempDir contest_;
  TempDir work_;
  TempDir out_;
  std::vector<std::string> dirs_;
  std::string page_;
};

TEST_F(StandingsPage, ShowsTheRankedTableWithItsTotals) {
  std::string dom = DomAfterClicks({});
  std::vector<std::vector<std::string>> rows = StandingsRows(dom);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "bob", "0", "4", "4"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "cy<i>&", "2", "2", "4"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "ann", "3", "0", "3"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"4", "dan", "not graded", "2", "2 (incomplete)"}));
  // The markup in a name stays text: no element was made of it.
  EXPECT_NE(dom.find(">cy&lt;i&gt;&amp;</a>"), std::string::npos);
  // The messages' two code pages reach the page as the letters they stand for.
  EXPECT_NE(dom.find("HIBA: Az 2-edik v\u00e1lasz nem helyes"), std::string::npos);
  EXPECT_NE(dom.find("HIBA: \u00c9rv\u00e9nytelen l\u00e9p\u00e9s: 1 1"), std::string::npos);
  EXPECT_NE(dom.find("HIBA: Nincs output \u00e1llom\u00e1ny"), std::string::npos);
  EXPECT_NE(dom.find("not graded: cannot remove the earlier"), std::string::npos);
}

// A click sorts by the column, the first time best first (names and places from the top),
// a second click on it reverses; ties keep the ranked order and "not graded" sorts lowest.
TEST_F(StandingsPage, SortsByTheClickedColumn) {
  struct Case {
    std::vector<std::string> clicks;
    std::vector<std::string> names;
    const char* direction;
  };
  const Case cases[] = {
      {{"Contestant"}, {"ann", "bob", "cy<i>&", "dan"}, "ascending"},
      {{"Contestant", "Contestant"}, {"dan", "cy<i>&", "bob", "ann"}, "descending"},
      {{"ANSWERS"}, {"ann", "cy<i>&", "bob", "dan"}, "descending"},
      {{"ANSWERS", "ANSWERS"}, {"dan", "bob", "cy<i>&", "ann"}, "ascending"},
      {{"MAXROUTE"}, {"bob", "cy<i>&", "dan", "ann"}, "descending"},
      {{"Contestant", "Total"}, {"bob", "cy<i>&", "ann", "dan"}, "descending"},
      {{"Contestant", "Place", "Place"}, {"dan", "ann", "bob", "cy<i>&"}, "descending"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.clicks));
    std::string dom = DomAfterClicks(c.clicks);
    EXPECT_EQ(Column(StandingsRows(dom), 1), c.names);
    // Only the sorted column is marked, with its direction.
    std::size_t heading_end = dom.find(">" + c.clicks.back() + "</th>");
    ASSERT_NE(heading_end, std::string::npos);
    std::string heading = dom.substr(dom.rfind("<th", heading_end));
    heading.resize(heading.find('>'));
    EXPECT_NE(heading.find(std::string("aria-sort=\"") + c.direction + "\""), std::string::npos)
        << heading;
    std::size_t table = dom.find("id=\"standings\"");
    EXPECT_EQ(dom.find("aria-sort=", table), dom.rfind("aria-sort="));
  }
}

}  // namespace
}  // namespace contest
