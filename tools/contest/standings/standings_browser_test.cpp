// The standings page in a real browser: headless Chromium loads the page the tool wrote from
// its file, a script clicks column headings as a person would, and the test reads the
// rendered table back from the browser's DOM. The print view is printed to PDF and read back
// page by page, and a screenshot is left in the build tree for a person to look at.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"
#include "tools/process/process.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadFile;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::WriteFile;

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

// Headless Chromium on a page file with `actions` (--dump-dom, --print-to-pdf=FILE, ...);
// returns what it wrote to standard output.
std::string RunChromium(const std::string& chromium, const std::vector<std::string>& actions,
                        const std::string& page) {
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
  words.insert(words.end(), actions.begin(), actions.end());
  words.push_back("file://" + page);
  process::Launch launch;
  launch.argv = std::move(words);
  launch.errors = process::Sink::kNull;
  launch.timeout = kBrowserTimeLimit;  // a browser that hangs is ended, with all it started
  process::Result result = process::RunProcess(launch);
  EXPECT_TRUE(result.Succeeded()) << "chromium status " << result.ShellStatus();
  return result.output;
}

// The DOM as the browser holds it once the page has loaded and its scripts have run.
std::string DumpDom(const std::string& chromium, const std::string& page) {
  return RunChromium(chromium, {"--dump-dom"}, page);
}

// A command's standard output; the test fails when it does not exit with 0.
std::string Output(std::vector<std::string> argv) {
  process::Launch launch;
  launch.argv = std::move(argv);
  launch.search_path = true;
  launch.errors = process::Sink::kNull;
  launch.timeout = kBrowserTimeLimit;
  process::Result result = process::RunProcess(launch);
  EXPECT_TRUE(result.Succeeded()) << launch.argv[0] << " status " << result.ShellStatus();
  return result.output;
}

std::string TextOf(std::string_view html) {
  std::string text;
  bool in_tag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (html.substr(i, 4) == "<br>") text += '\n';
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

// The text of an element with the given id in a dumped DOM, markup removed.
std::string ElementText(const std::string& dom, const std::string& id) {
  std::size_t start = dom.find("id=\"" + id + "\"");
  if (start == std::string::npos) return "(no element " + id + ")";
  start = dom.rfind('<', start);
  std::string tag = dom.substr(start + 1, dom.find_first_of(" >", start) - start - 1);
  // Elements of one kind do not nest in the parts read here.
  std::size_t end = dom.find("</" + tag + ">", start);
  return TextOf(std::string_view(dom).substr(start, end - start));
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

class StandingsPage : public testing::Test {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) GTEST_SKIP() << "no chromium in PATH (Debian: apt-get install chromium)";

    fixtures::WriteAnswersContest(contest_.Path(), 3);
    WriteFile(contest_ / "verseny.dat",
              "2\r\n"
              "ANSWERS\r\n5\r\n3\r\n1\r\n1 1 1\r\n"
              "MAXROUTE\r\n5\r\n2\r\n2\r\n1 1\r\n1 1\r\n");
    for (const char* test : {"1", "2"}) {
      WriteFile(contest_ / (std::string("MAXROUTE.be") + test), "2\r\n1 1 5\r\n2 2 7\r\n");
      WriteFile(contest_ / (std::string("MAXROUTE.ki") + test), "12\r\n");
    }
    fs::create_symlink(fixtures::CheckerPath("maxroute"), contest_ / "MAXROUTE");

    // Totals 3, 4, 4, 2 and 0; the name with markup must show as text; dan's ANSWERS cannot
    // be graded, since a directory holds its grade file's name; eve's ANSWERS test 2 has no
    // time record, its test 3 ran over the limit, and her MAXROUTE program is missing.
    Contestant("ann", {true, true, true}, {"", ""});
    Contestant("bob", {false, false, false}, {"12\r\n1 2\r\n", "12\r\n1 2\r\n"});
    Contestant("cy<i>&", {true, false, true}, {"12\r\n2 1\r\n", "12\r\n2 1\r\n"});
    Contestant("dan", {true, true, true}, {"12\r\n1 2\r\n", ""});
    fs::create_directory(work_ / "dan/ANSWERS.grd");
    Contestant("eve", {false, true, true}, {"12\r\n1 2\r\n", "12\r\n1 2\r\n"});
    fs::remove(work_ / "eve/ANSWERS.st2");
    WriteFile(work_ / "eve/ANSWERS.st3", fixtures::TimeRecord(200));
    fs::remove(work_ / "eve/MAXROUTE.exe");

    // The contest directory named relative to where the tool runs, as the page names it.
    const fs::path contest(contest_.Path());
    std::vector<std::string> arguments = {"grade", contest.filename().string(),
                                          "--title=Spring round"};
    arguments.insert(arguments.end(), dirs_.begin(), dirs_.end());
    arguments.insert(arguments.end(), {"--output", out_.Path()});
    ASSERT_EQ(RunTool(arguments, contest.parent_path().string()).exit_code, 1);
    page_ = ReadFile(out_ / "standings.html");
  }

  void Contestant(const std::string& name, const std::vector<bool>& answers,
                  const std::vector<std::string>& routes) {
    const std::string dir = work_ / name;
    fixtures::WriteAnswersContestant(dir, answers);
    WriteFile(dir + "/MAXROUTE.exe", "");
    for (std::size_t t = 0; t < routes.size(); ++t) {
      std::string suffix = std::to_string(t + 1);
      WriteFile(dir + "/MAXROUTE.st" + suffix, fixtures::TimeRecord(91));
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
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "bob", "0", "4", "4"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "cy<i>&", "2", "2", "4"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "ann", "3", "0", "3"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"4", "dan", "not graded", "2", "2 (incomplete)"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"5", "eve", "0", "0", "0"}));
  // The markup in a name stays text: no element was made of it.
  EXPECT_NE(dom.find(">cy&lt;i&gt;&amp;</a>"), std::string::npos);
  // The messages' two code pages reach the page as the letters they stand for.
  EXPECT_NE(dom.find("HIBA: Az 2-edik v\u00e1lasz nem helyes"), std::string::npos);
  EXPECT_NE(dom.find("HIBA: \u00c9rv\u00e9nytelen l\u00e9p\u00e9s: 1 1"), std::string::npos);
  EXPECT_NE(dom.find("HIBA: Nincs output \u00e1llom\u00e1ny"), std::string::npos);
  EXPECT_NE(dom.find("not graded: <span class=\"reason\">cannot remove the earlier"),
            std::string::npos);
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
      {{"Contestant"}, {"ann", "bob", "cy<i>&", "dan", "eve"}, "ascending"},
      {{"Contestant", "Contestant"}, {"eve", "dan", "cy<i>&", "bob", "ann"}, "descending"},
      {{"ANSWERS"}, {"ann", "cy<i>&", "bob", "eve", "dan"}, "descending"},
      {{"ANSWERS", "ANSWERS"}, {"dan", "bob", "eve", "cy<i>&", "ann"}, "ascending"},
      {{"MAXROUTE"}, {"bob", "cy<i>&", "dan", "ann", "eve"}, "descending"},
      {{"Contestant", "Total"}, {"bob", "cy<i>&", "ann", "dan", "eve"}, "descending"},
      {{"Contestant", "Place", "Place"}, {"eve", "dan", "ann", "bob", "cy<i>&"}, "descending"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.clicks));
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

// What a jury sees first: the title, when the page was made, the contest directory as it was
// named, and every problem that needs the jury, each linking to the place it happened.
TEST_F(StandingsPage, TheJurysProblemsComeFirstWithLinks) {
  std::string dom = DomAfterClicks({});
  EXPECT_NE(dom.find("<h1>Spring round: standings</h1>"), std::string::npos);
  const std::string contest = fs::path(contest_.Path()).filename().string();
  EXPECT_EQ(ElementText(dom, "summary").substr(0, 8 + contest.size() + 3),
            "Contest " + contest + "/: ");
  EXPECT_EQ(ElementText(dom, "made").substr(0, 5), "Made ");
  ASSERT_LT(dom.find("id=\"attention\""), dom.find("id=\"standings\""));

  const std::string attention = ElementText(dom, "attention");
  for (const std::string& line :
       {std::string("TEST ERROR: Time file not found: 1 test\neve ANSWERS test 2"),
        std::string("Not graded (the checker is missing or stopped): 1 task\ndan ANSWERS: "
                    "cannot remove the earlier ") +
            work_.Path() + "/dan/ANSWERS.grd",
        std::string("No contestant's program: 1 task\neve MAXROUTE")}) {
    EXPECT_NE(attention.find(line), std::string::npos) << line << "\nin\n" << attention;
  }
  // Every link leads to an element of the page: the test's row, or the task's heading.
  std::size_t section = dom.find("id=\"attention\"");
  std::string links = dom.substr(section, dom.find("</section>", section) - section);
  int checked = 0;
  for (std::size_t at = links.find("href=\"#"); at != std::string::npos;
       at = links.find("href=\"#", at + 1)) {
    std::string anchor = links.substr(at + 7, links.find('"', at + 7) - at - 7);
    EXPECT_NE(dom.find("id=\"" + anchor + "\""), std::string::npos) << anchor;
    ++checked;
  }
  EXPECT_EQ(checked, 3);
  EXPECT_NE(dom.find("id=\"contestant-5-task-1-test-2\""), std::string::npos);
}

// The overview: a row per contestant in ranked order, a cell per task and test coloured by
// what happened there, each cell linking to its detail; the task headings give the limits.
TEST_F(StandingsPage, OverviewColoursEveryTest) {
  std::string dom = DomAfterClicks({});
  std::size_t table = dom.find("id=\"overview\"");
  ASSERT_NE(table, std::string::npos);
  std::string overview = dom.substr(table, dom.find("</table>", table) - table);
  EXPECT_NE(overview.find(">ANSWERS <small>(5 s)</small></th>"), std::string::npos) << overview;
  EXPECT_NE(overview.find(">MAXROUTE <small>(5 s)</small></th>"), std::string::npos);

  // Per row: the contestant, then each cell's class and text.
  std::vector<std::string> rows;
  for (std::size_t row = overview.find("<tr><th class=\"name\">"); row != std::string::npos;
       row = overview.find("<tr><th class=\"name\">", row + 1)) {
    std::string cells = overview.substr(row, overview.find("</tr>", row) - row);
    std::string shown = TextOf(cells.substr(0, cells.find("</th>")));
    for (std::size_t cell = cells.find("<td"); cell != std::string::npos;
         cell = cells.find("<td", cell + 1)) {
      std::size_t css = cells.find("class=\"", cell) + 7;
      std::size_t open_end = cells.find('>', cell);
      shown += " " + cells.substr(css, cells.find('"', css) - css) + ":" +
               TextOf(cells.substr(open_end + 1, cells.find("</td>", cell) - open_end - 1));
    }
    rows.push_back(shown);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "bob none:0 none:0 none:0 all:2 all:2",
                      "cy<i>& all:1 none:0 all:1 some:1 some:1",
                      "ann all:1 all:1 all:1 no-output:\u2205 no-output:\u2205",
                      "dan not-graded:not graded all:2 no-output:\u2205",
                      "eve none:0 test-error:! time:TL no-program:\u2013 no-program:\u2013",
                  }));
  // Each cell leads to its test in the contestant's details.
  EXPECT_NE(overview.find("<a href=\"#contestant-5-task-1-test-3\">TL</a>"), std::string::npos);
  EXPECT_NE(dom.find("<tr id=\"contestant-5-task-1-test-3\">"), std::string::npos);
}

// In the details, a run over the limit is marked, every task gives its limit, and messages
// keep their blanks.
TEST_F(StandingsPage, DetailsMarkRunsOverTheLimit) {
  std::string script =
      "<script>document.body.setAttribute('data-white-space', "
      "getComputedStyle(document.querySelector('td.message')).whiteSpace);</script>";
  std::string page = page_;
  page.insert(page.rfind("</body>"), script);
  TempDir dir;
  WriteFile(dir / "standings.html", page);
  std::string dom = DumpDom(chromium_, dir / "standings.html");
  EXPECT_NE(dom.find("data-white-space=\"pre-wrap\""), std::string::npos);
  std::size_t row = dom.find("<tr id=\"contestant-5-task-1-test-3\">");
  ASSERT_NE(row, std::string::npos);
  std::string cells = TextOf(dom.substr(row, dom.find("</tr>", row) - row));
  EXPECT_EQ(cells, "310.989 s\nover the limit10 / 1HIBA: Id\u0151limit t\u00fall\u00e9p\u00e9s");
  EXPECT_NE(dom.find(">ANSWERS<br>0 of 3<br><small>time limit 5 s</small></th>"),
            std::string::npos);
}

// Printed: the standings fill the first page, then each contestant has a page of their own,
// best first; the text read back from the PDF is the page's. A screenshot of the screen view is
// left in the build tree for review.
TEST_F(StandingsPage, PrintsTheStandingsThenOnePagePerContestant) {
  TempDir dir;
  WriteFile(dir / "standings.html", page_);
  const std::string pdf = dir / "standings.pdf";
  RunChromium(chromium_, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf},
              dir / "standings.html");
  ASSERT_TRUE(fixtures::Exists(pdf));
  const std::string info = Output({"pdfinfo", pdf});
  EXPECT_NE(info.find("\nPages:           6\n"), std::string::npos) << info;

  auto page_text = [&](int page) {
    return Output(
        {"pdftotext", "-layout", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
  };
  const std::string first = page_text(1);
  for (const char* text : {"Spring round: standings", "For the jury", "Every test",
                           "TEST ERROR: Time file not found"}) {
    EXPECT_NE(first.find(text), std::string::npos) << text << "\n" << first;
  }
  EXPECT_EQ(first.find("1 of 3"), std::string::npos) << "details on the first page:\n" << first;
  const char* headings[] = {"bob: 4 of 7 points, place 1", "cy<i>&: 4 of 7 points, place 1",
                            "ann: 3 of 7 points, place 3", "dan: 2 of 7 points, place 4",
                            "eve: 0 of 7 points, place 5"};
  for (int page = 2; page <= 6; ++page) {
    const std::string text = page_text(page);
    EXPECT_NE(text.find(headings[page - 2]), std::string::npos) << text;
    for (int other = 0; other < 5; ++other) {
      if (other == page - 2) continue;
      EXPECT_EQ(text.find(headings[other]), std::string::npos) << text;
    }
  }
  // The sheet of eve keeps the message and its blanks.
  EXPECT_NE(page_text(6).find("TEST ERROR: Time file not found"), std::string::npos);

  fs::create_directories(CONTEST_REVIEW_DIR);
  const std::string screenshot = std::string(CONTEST_REVIEW_DIR) + "/standings.png";
  fs::remove(screenshot);
  RunChromium(chromium_, {"--window-size=1280,1600", "--screenshot=" + screenshot},
              dir / "standings.html");
  EXPECT_GT(fs::file_size(screenshot), 10000u);
  fs::copy_file(dir / "standings.html", std::string(CONTEST_REVIEW_DIR) + "/standings.html",
                fs::copy_options::overwrite_existing);
  fs::copy_file(pdf, std::string(CONTEST_REVIEW_DIR) + "/standings.pdf",
                fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace contest
