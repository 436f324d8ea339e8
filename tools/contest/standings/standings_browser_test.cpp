// The standings page in a real browser: headless Chromium loads the page the tool wrote from
// its file, a script clicks column headings as a person would, and the test reads the
// rendered table back from the browser's DOM. The print view is printed to PDF and read back
// page by page, and a screenshot is left in the build tree for a person to look at.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/contest/standings/every_ending_contest.h"
#include "tools/contest/test_support.h"
#include "tools/process/process.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadFile;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::ToolRun;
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

std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \n\f");
  return start == std::string::npos ? std::string() : text.substr(start);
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

// The page with a script before its end: `script` runs once every part of the page is in, the
// matrix and the sheets opened as the jury opens them all.
std::string Opened(std::string page, const std::string& script) {
  page.insert(page.rfind("</body>"),
              "<script>document.getElementById('show-all').click();\n"
              "window.addEventListener('load', function () {\n" +
                  script + "\n});</script>");
  return page;
}

// The page as "Print everything" prints it (the print dialog left out).
std::string PrintingAll(std::string page) {
  page.insert(page.rfind("</body>"),
              "<script>window.print = function () {};\n"
              "document.getElementById('print-all').click();</script>");
  return page;
}

// Keeps the page `page` of `output_dir` in the build tree as `name`, with the parts it loads, for
// a person to look at.
void KeepForReview(const std::string& output_dir, const std::string& page,
                   const std::string& name) {
  fs::create_directories(CONTEST_REVIEW_DIR);
  fs::copy_file(output_dir + "/" + page, std::string(CONTEST_REVIEW_DIR) + "/" + name,
                fs::copy_options::overwrite_existing);
  fs::copy(output_dir + "/standings.parts", std::string(CONTEST_REVIEW_DIR) + "/standings.parts",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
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

  // The page as the tool wrote it, every part opened, after clicks on the headings named.
  std::string DomAfterClicks(const std::vector<std::string>& headings) {
    std::string script = "var headings = document.querySelectorAll('#standings th');\n";
    for (const std::string& heading : headings) {
      script += "Array.prototype.filter.call(headings, function (h) { return h.textContent === '" +
                heading + "'; })[0].click();\n";
    }
    WriteFile(out_ / "view.html", Opened(page_, script));
    return DumpDom(chromium_, out_ / "view.html");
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
        std::string("No contestant's program: 1 task\nMAXROUTE: 1 contestant")}) {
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
  for (std::size_t row = overview.find("<tr><th class=\"name\""); row != std::string::npos;
       row = overview.find("<tr><th class=\"name\"", row + 1)) {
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
  WriteFile(out_ / "view.html",
            Opened(page_,
                   "document.body.setAttribute('data-white-space', "
                   "getComputedStyle(document.querySelector('td.message')).whiteSpace);"));
  std::string dom = DumpDom(chromium_, out_ / "view.html");
  EXPECT_NE(dom.find("data-white-space=\"pre-wrap\""), std::string::npos);
  std::size_t row = dom.find("<tr id=\"contestant-5-task-1-test-3\">");
  ASSERT_NE(row, std::string::npos);
  std::string cells = TextOf(dom.substr(row, dom.find("</tr>", row) - row));
  EXPECT_EQ(cells,
            "310.989 s (200 ticks)\nover the limit\nTL CPU time limit10 / 1HIBA: Id\u0151limit "
            "t\u00fall\u00e9p\u00e9sthe run time of the time record is above the task's time limit "
            "(a run time equal to the limit passes); the output is not read.");
  EXPECT_NE(dom.find(">ANSWERS<br>0 of 3<br><small>time limit 5 s</small></th>"),
            std::string::npos);
}

// Printed: the standings fill the first page, the pictures the second, then each contestant
// has a page of their own, best first; the text read back from the PDF is the page's. A screenshot
// of the screen view is left in the build tree for review.
TEST_F(StandingsPage, PrintsTheStandingsThenOnePagePerContestant) {
  WriteFile(out_ / "print.html", PrintingAll(page_));
  const std::string pdf = out_ / "standings.pdf";
  RunChromium(chromium_, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf}, out_ / "print.html");
  ASSERT_TRUE(fixtures::Exists(pdf));
  const std::string info = Output({"pdfinfo", pdf});
  EXPECT_NE(info.find("\nPages:           7\n"), std::string::npos) << info;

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
  EXPECT_EQ(page_text(2).find("The contest in pictures"), 0u) << page_text(2);
  const char* headings[] = {"bob: 4 of 7 points, place 1", "cy<i>&: 4 of 7 points, place 1",
                            "ann: 3 of 7 points, place 3", "dan: 2 of 7 points, place 4",
                            "eve: 0 of 7 points, place 5"};
  for (int page = 3; page <= 7; ++page) {
    const std::string text = page_text(page);
    EXPECT_NE(text.find(headings[page - 3]), std::string::npos) << text;
    for (int other = 0; other < 5; ++other) {
      if (other == page - 3) continue;
      EXPECT_EQ(text.find(headings[other]), std::string::npos) << text;
    }
  }
  // The sheet of eve keeps the message and its blanks.
  EXPECT_NE(page_text(7).find("TEST ERROR: Time file not found"), std::string::npos);

  fs::create_directories(CONTEST_REVIEW_DIR);
  const std::string screenshot = std::string(CONTEST_REVIEW_DIR) + "/standings.png";
  fs::remove(screenshot);
  RunChromium(chromium_, {"--window-size=1280,1600", "--screenshot=" + screenshot},
              out_ / "standings.html");
  EXPECT_GT(fs::file_size(screenshot), 10000u);
  KeepForReview(out_.Path(), "standings.html", "standings.html");
  fs::copy_file(pdf, std::string(CONTEST_REVIEW_DIR) + "/standings.pdf",
                fs::copy_options::overwrite_existing);
}

// The page of a contest whose contestants end in every way a test can end.
class EveryEndingPage : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) GTEST_SKIP() << "no chromium in PATH (Debian: apt-get install chromium)";
    std::vector<std::string> dirs =
        fixtures::WriteEveryEndingContest(contest_.Path(), work_.Path());
    std::vector<std::string> arguments = {"grade", contest_.Path()};
    arguments.insert(arguments.end(), dirs.begin(), dirs.end());
    arguments.insert(arguments.end(), {"--output", out_.Path()});
    ASSERT_EQ(RunTool(arguments).exit_code, 1);
    page_ = ReadFile(out_ / "standings.html");
  }

  // The DOM after `script` ran on the page with every part opened.
  std::string DomWith(const std::string& script) {
    WriteFile(out_ / "view.html", Opened(page_, script));
    return DumpDom(chromium_, out_ / "view.html");
  }

  // The overview row of `name`: each cell's class and text.
  static std::vector<std::string> OverviewRow(const std::string& dom, const std::string& name) {
    std::vector<std::string> cells;
    const std::size_t table = dom.find("id=\"overview\"");
    const std::size_t row = dom.find("\">" + name + "</a></th>", table);
    if (table == std::string::npos || row == std::string::npos) return {"(no row " + name + ")"};
    const std::string tr = dom.substr(row, dom.find("</tr>", row) - row);
    for (std::size_t cell = tr.find("<td"); cell != std::string::npos;
         cell = tr.find("<td", cell + 1)) {
      const std::size_t css = tr.find("class=\"", cell) + 7;
      const std::size_t open_end = tr.find('>', cell);
      cells.push_back(tr.substr(css, tr.find('"', css) - css) + ":" +
                      TextOf(tr.substr(open_end + 1, tr.find("</td>", cell) - open_end - 1)));
    }
    return cells;
  }

  std::string chromium_;
  TempDir contest_;
  TempDir work_;
  TempDir out_;
  std::string page_;
};

// Every way a test ends has its own mark, colour and legend entry, and the sheet tells the run
// in milliseconds beside its ticks.
TEST_F(EveryEndingPage, MarksEveryEndingWithItsOwnLegendEntry) {
  // The legend's marks with their computed colours, as the browser draws them.
  const std::string dom = DomWith(
      "document.body.setAttribute('data-legend', Array.prototype.map.call("
      "document.querySelectorAll('#legend span.mark'), function (m) {"
      "  return m.className.replace('mark ', '') + '=' + getComputedStyle(m).backgroundColor;"
      "}).join(';'));");
  struct Case {
    const char* name;
    std::vector<std::string> cells;  // ANSWERS 1-3, MAXROUTE 1-2
  };
  const Case cases[] = {
      {"right", {"all:1", "all:1", "all:1", "all:2", "all:2"}},
      {"partly", {"all:1", "all:1", "all:1", "some:1", "some:1"}},
      {"blank", {"none:0", "none:0", "all:1", "all:2", "all:2"}},
      {"cpu", {"time:TL", "all:1", "all:1", "all:2", "all:2"}},
      {"wall", {"wall:WL", "all:1", "all:1", "all:2", "all:2"}},
      {"memory", {"memory:ML", "all:1", "all:1", "all:2", "all:2"}},
      {"output", {"output-limit:OL", "all:1", "all:1", "all:2", "all:2"}},
      {"crash", {"crash:SG", "all:1", "all:1", "all:2", "all:2"}},
      {"exit", {"exit-code:EX", "all:1", "all:1", "all:2", "all:2"}},
      {"silent", {"no-output:\u2205", "all:1", "all:1", "all:2", "all:2"}},
      {"runner", {"runner-failure:RF", "all:1", "all:1", "all:2", "all:2"}},
      {"jury", {"all:1", "test-error:!", "all:1", "all:2", "all:2"}},
      {"broken", {"compile-error:CE", "compile-error:CE", "compile-error:CE", "all:2", "all:2"}},
      {"absent",
       {"no-program:\u2013", "no-program:\u2013", "no-program:\u2013", "no-program:\u2013",
        "no-program:\u2013"}},
      {"ungraded", {"not-graded:not graded", "all:2", "all:2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(OverviewRow(dom, c.name), c.cells) << c.name;

  // One legend entry per mark, each with a colour of its own.
  const std::size_t at = dom.find("data-legend=\"");
  ASSERT_NE(at, std::string::npos);
  const std::string legend = dom.substr(at + 13, dom.find('"', at + 13) - at - 13);
  std::vector<std::string> classes;
  std::vector<std::string> colours;
  for (std::size_t from = 0; from < legend.size();) {
    std::size_t end = legend.find(';', from);
    if (end == std::string::npos) end = legend.size();
    const std::string entry = legend.substr(from, end - from);
    classes.push_back(entry.substr(0, entry.find('=')));
    colours.push_back(entry.substr(entry.find('=') + 1));
    from = end + 1;
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"all", "some", "none", "time", "wall", "memory",
                                               "output-limit", "crash", "exit-code", "no-output",
                                               "runner-failure", "test-error", "compile-error",
                                               "no-program", "not-graded"}));
  std::vector<std::string> distinct = colours;
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << legend;
  const std::string words = ElementText(dom, "legend");
  for (const char* entry :
       {"TL CPU time limit", "WL wall-clock limit", "ML memory limit", "OL output limit",
        "SG crash: ended by a signal", "EX ended with an exit code other than 0",
        "\u2205 no output", "RF the runner could not run the program", "CE did not compile",
        "\u2013 no program", "not graded the task was not graded",
        "1 partly right: some questions correct", "0 wrong: no question correct"}) {
    EXPECT_NE(words.find(entry), std::string::npos) << entry << " in " << words;
  }

  // The sheet: the time as the checker read it with its ticks, and the run record beside it.
  const std::string crash = dom.substr(dom.find("id=\"contestant-"));
  auto run_cell = [&](const std::string& name) {
    const std::size_t section = dom.find("<h2>" + name + ": ");
    const std::size_t row = dom.find("-task-1-test-1\">", section);
    const std::size_t cell = dom.find("<td class=\"number run", row);
    return TextOf(dom.substr(cell, dom.find("</td>", cell) - cell));
  };
  EXPECT_EQ(run_cell("right"), "0.055 s (1 tick)\n12 ms CPU, 40 ms wall, 1012 KiB\nexit code 0");
  EXPECT_EQ(run_cell("wall"),
            "5.055 s (92 ticks)\nover the limit\n3 ms CPU, 18000 ms wall, 1003 KiB\nended by "
            "signal 9 (Killed), stopped at the wall-clock limit\nWL wall-clock limit (the program "
            "waited)");
  EXPECT_EQ(run_cell("crash"),
            "signal 11 (Segmentation fault)\n2 ms CPU, 20 ms wall, 1002 KiB\nended by signal 11 "
            "(Segmentation fault)\nSG crash: ended by a signal");
  EXPECT_EQ(run_cell("memory"),
            "memory limit\n150 ms CPU, 170 ms wall, 1.1 MiB\nended by signal 9 (Killed), stopped "
            "at the memory limit\nML memory limit");
  // A task without a program is one line of its sheet.
  const std::size_t absent = dom.find("<h2>absent: ");
  const std::string sheet = dom.substr(absent, dom.find("</table>", absent) - absent);
  EXPECT_EQ(std::count_if(sheet.begin(), sheet.end(), [](char) { return false; }), 0);
  std::size_t rows = 0;
  for (std::size_t tr = sheet.find("<tr"); tr != std::string::npos;
       tr = sheet.find("<tr", tr + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 3u) << sheet;  // the heading and one row per task
  EXPECT_NE(TextOf(sheet).find("no program: no test ran0 / 3HIBA: nincs EXE \u00e1llom\u00e1ny!"),
            std::string::npos)
      << TextOf(sheet);
}

// The output beside the expected: the first difference marked, blanks, tabs and line ends
// visible, and the contestant's markup shown as text, never run.
TEST_F(EveryEndingPage, ShowsTheOutputBesideTheExpected) {
  const std::string dom = DomWith("");
  auto diff_of = [&](const std::string& name, int test) {
    const std::size_t section = dom.find("<h2>" + name + ": ");
    const std::size_t row = dom.find("-task-1-test-" + std::to_string(test) + "\">", section);
    const std::size_t diff = dom.find("<details class=\"diff-view", row);
    return dom.substr(diff, dom.find("</details>", diff) - diff);
  };
  const std::string blank = diff_of("blank", 1);
  EXPECT_NE(blank.find("First difference at line 1, column 2 (byte 2)."), std::string::npos)
      << blank;
  // The contestant's trailing blank, marked, before its line end; the jury's line end marked.
  EXPECT_NE(blank.find("<span class=\"row differs\"><span class=\"ln\">1</span>A<mark><span "
                       "class=\"ws\">\u00b7</span></mark><span class=\"ws end\">CR</span><span "
                       "class=\"ws end\">LF</span></span>"),
            std::string::npos)
      << blank;
  EXPECT_NE(blank.find("<span class=\"ln\">1</span>A<mark><span class=\"ws end\">CR</span></mark>"),
            std::string::npos);
  const std::string line_end = diff_of("blank", 2);
  EXPECT_NE(line_end.find("First difference at line 2, column 1 (byte 4)."), std::string::npos);
  EXPECT_NE(line_end.find("<span class=\"ln\">2</span><mark>C</mark><span class=\"note\">no line "
                          "end</span> <span class=\"note\">end of file</span></span>"),
            std::string::npos)
      << line_end;

  const std::string markup = diff_of("markup", 1);
  EXPECT_NE(markup.find("<mark>&lt;</mark>script&gt;document.title='taken'&lt;/script&gt;"),
            std::string::npos)
      << markup;
  EXPECT_EQ(markup.find("<script"), std::string::npos);
  EXPECT_EQ(markup.find("<img"), std::string::npos);
  EXPECT_NE(dom.find("<title>Standings</title>"), std::string::npos);
  // Only a test that lost points has the view, in its message cell, for the screen only.
  const std::size_t right = dom.find("<h2>right: ");
  EXPECT_GT(dom.find("<details class=\"diff-view", right), dom.find("</section>", right));
}

// Every message and console line has its meaning beside it, from the docs' tables.
TEST_F(EveryEndingPage, GivesEveryMessageItsMeaning) {
  const std::string dom = DomWith("");
  struct Case {
    const char* message;
    const char* meaning;
  };
  const Case cases[] = {
      {"HIBA: Az 1-edik v\u00e1lasz nem helyes",
       "answer N is the first that differs (the suffix is always <code>-edik</code>, whatever N) "
       "(N = 1)"},
      {"HIBA: Nincs output \u00e1llom\u00e1ny",
       "the contestant's output <code>TASK.ki&lt;c&gt;</code> is missing in the working directory, "
       "or is a link, a directory, a FIFO or a device."},
      {"HIBA: Id\u0151limit t\u00fall\u00e9p\u00e9s",
       "the run time of the time record is above the task's time limit (a run time equal to the "
       "limit passes); the output is not read."},
      {"HIBA: nincs EXE \u00e1llom\u00e1ny!",
       "the contestant's program <code>TASK.exe</code> is not"},
      {"TEST ERROR: Time file not found", "the time record of the test is missing or unusable"},
      {"HIBA: \u00c9rv\u00e9nytelen l\u00e9p\u00e9s: 1 1",
       "the step to the city with A = N and B = M decreases A or B (N = 1, M = 1)"},
  };
  for (const Case& c : cases) {
    const std::size_t message = dom.find(std::string(">") + c.message);
    ASSERT_NE(message, std::string::npos) << c.message;
    const std::size_t meaning = dom.find("<div class=\"meaning\" lang=\"en\">", message);
    ASSERT_NE(meaning, std::string::npos) << c.message;
    EXPECT_EQ(dom.substr(meaning + 31, std::string_view(c.meaning).size()), c.meaning) << c.message;
  }
}

// The contest in pictures: the charts are there, labelled, and their bars count what the
// standings show.
TEST_F(EveryEndingPage, DrawsTheContestWithTheStandingsValues) {
  const std::string dom = DomWith("");
  auto bars = [&](const std::string& id) {
    std::map<std::string, int> counts;
    const std::size_t svg = dom.find("<svg id=\"" + id + "\"");
    if (svg == std::string::npos) return counts;
    const std::string chart = dom.substr(svg, dom.find("</svg>", svg) - svg);
    for (std::size_t at = chart.find("data-label=\""); at != std::string::npos;
         at = chart.find("data-label=\"", at + 1)) {
      const std::string label = chart.substr(at + 12, chart.find('"', at + 12) - at - 12);
      const std::size_t count = chart.find("data-count=\"", at) + 12;
      counts[label] = std::stoi(chart.substr(count, chart.find('"', count) - count));
    }
    return counts;
  };
  for (const char* id : {"totals", "points-1", "points-2", "solved-1", "solved-2"}) {
    const std::size_t svg = dom.find(std::string("<svg id=\"") + id + "\"");
    ASSERT_NE(svg, std::string::npos) << id;
    EXPECT_EQ(dom.substr(dom.find('>', svg) + 1, 7), "<title>") << id;
    EXPECT_NE(dom.find("contestants</text>", svg), std::string::npos) << id;
  }
  // What the standings table says, counted.
  const std::vector<std::vector<std::string>> rows = StandingsRows(dom);
  std::map<std::string, int> totals;
  std::map<std::string, int> answers;
  for (const std::vector<std::string>& row : rows) {
    ++totals[row[4].substr(0, row[4].find(' '))];
    if (row[2] != "not graded") ++answers[row[2]];
  }
  for (auto [label, count] : bars("totals")) {
    EXPECT_EQ(count, totals.count(label) ? totals[label] : 0) << "total " << label;
  }
  for (auto [label, count] : bars("points-1")) {
    EXPECT_EQ(count, answers.count(label) ? answers[label] : 0) << "ANSWERS " << label;
  }
  int sum = 0;
  for (auto [label, count] : bars("totals")) sum += count;
  EXPECT_EQ(sum, static_cast<int>(rows.size()));
  // Passed per test, as the overview marks them.
  std::map<std::string, int> passed;
  for (const char* name : {"right", "partly", "blank", "markup", "cpu", "wall", "memory", "output",
                           "crash", "exit", "silent", "runner", "jury", "broken", "absent"}) {
    const std::vector<std::string> cells = OverviewRow(dom, name);
    for (int t = 0; t < 3; ++t) passed[std::to_string(t + 1)] += cells[t] == "all:1" ? 1 : 0;
  }
  EXPECT_EQ(bars("solved-1"), passed);
  // Test 3 of ANSWERS: everybody whose program ran passed it, which is flagged.
  const std::size_t solved = dom.find("<svg id=\"solved-1\"");
  EXPECT_NE(dom.find("data-label=\"3\" data-count=\"13\" data-flag=\"everybody\"", solved),
            std::string::npos);
  EXPECT_NE(ElementText(dom, "flags")
                .find("ANSWERS test 3: everybody of the 13 whose program ran passed it."),
            std::string::npos)
      << ElementText(dom, "flags");
}

// On screen the headings stay in view while the page scrolls, and a long name stays on one
// line instead of a tower of lines.
TEST_F(EveryEndingPage, KeepsHeadingsInViewAndNamesOnOneLine) {
  const std::string dom = DomWith(
      "var who = document.querySelector('table.overview tbody th.name');"
      "who.firstChild.textContent = 'a contestant whose name goes on and on and on and on';"
      "var cell = who.parentNode.querySelector('td');"
      "window.scrollTo(0, document.querySelector('table.overview').offsetTop + 200);"
      "document.body.setAttribute('data-look', ["
      "  getComputedStyle(document.querySelector('table.overview thead')).position,"
      "  getComputedStyle(document.querySelector('#standings thead th')).position,"
      "  getComputedStyle(document.querySelector('table.tests thead th')).position,"
      "  getComputedStyle(who).position,"
      "  who.offsetHeight === cell.offsetHeight ? 'one line' : 'wrapped'].join(' '));");
  EXPECT_NE(dom.find("data-look=\"sticky sticky sticky sticky one line\""), std::string::npos)
      << dom.substr(dom.find("data-look"), 80);
}

// A screenshot of the screen view with every view opened, for a person to look at.
TEST_F(EveryEndingPage, LeavesScreenshotsForReview) {
  WriteFile(out_ / "view.html",
            Opened(page_,
                   "document.querySelectorAll('details').forEach(function (d) { d.open = true; "
                   "});"));
  fs::create_directories(CONTEST_REVIEW_DIR);
  for (const char* size : {"1280,2200", "1280,9000"}) {
    const std::string shot =
        std::string(CONTEST_REVIEW_DIR) + "/every-ending-" + std::string(size).substr(5) + ".png";
    fs::remove(shot);
    RunChromium(chromium_, {std::string("--window-size=") + size, "--screenshot=" + shot},
                out_ / "view.html");
    EXPECT_GT(fs::file_size(shot), 10000u);
  }
  KeepForReview(out_.Path(), "view.html", "every-ending.html");
}

// Printed, a contest of 8 tasks of 20 tests holds every task and test: the matrix comes in
// parts that fit the page, each with its headings, and every contestant starts a page.
TEST(WideContestPage, PrintsEveryTaskAndTest) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium in PATH (Debian: apt-get install chromium)";
  TempDir contest;
  TempDir work;
  TempDir out;
  std::vector<std::string> dirs = fixtures::WriteWideContest(contest.Path(), work.Path(), 8, 20, 8);
  std::vector<std::string> arguments = {"grade", contest.Path()};
  arguments.insert(arguments.end(), dirs.begin(), dirs.end());
  arguments.insert(arguments.end(), {"--output", out.Path()});
  ToolRun run = RunTool(arguments);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string pdf = out / "standings.pdf";
  WriteFile(out / "print.html", PrintingAll(ReadFile(out / "standings.html")));
  RunChromium(chromium, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf}, out / "print.html");
  const std::string info = Output({"pdfinfo", pdf});
  const std::size_t pages_at = info.find("\nPages:");
  ASSERT_NE(pages_at, std::string::npos) << info;
  const int pages = std::stoi(info.substr(pages_at + 7));
  std::vector<std::string> texts;
  for (int page = 1; page <= pages; ++page) {
    texts.push_back(Output({"pdftotext", "-layout", "-f", std::to_string(page), "-l",
                            std::to_string(page), pdf, "-"}));
  }
  // Each contestant's sheet starts a page of its own, in ranked order, after the matrix.
  const std::vector<std::vector<std::string>> rows =
      StandingsRows(ReadFile(out / "standings.html"));
  ASSERT_EQ(rows.size(), 8u);
  int previous = 0;
  for (const std::vector<std::string>& row : rows) {
    const std::string heading = row[1] + ": " + row[10] + " of 160 points, place " + row[0];
    int found = 0;
    for (int page = 1; page <= pages; ++page) {
      if (texts[page - 1].find(heading) != std::string::npos) {
        EXPECT_EQ(found, 0) << heading << " on two pages";
        found = page;
        EXPECT_EQ(Trimmed(texts[page - 1]).rfind(heading, 0), 0u) << "not at the top: " << heading;
      }
    }
    EXPECT_GT(found, previous) << heading;
    previous = found;
  }
  // Before the first sheet: every task's part of the matrix with its 20 tests' headings, and
  // every contestant's row in each part.
  std::string matrix;
  for (int page = 1;
       page <= pages && texts[page - 1].find(" of 160 points, place ") == std::string::npos;
       ++page) {
    matrix += texts[page - 1];
  }
  std::string numbers;
  for (int t = 1; t <= 20; ++t) numbers += (t == 1 ? "" : " ") + std::to_string(t);
  int headings = 0;
  int p8_rows = 0;
  std::istringstream lines(matrix);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    std::string joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    headings += joined == numbers ? 1 : 0;
    p8_rows += joined.rfind("p8 ", 0) == 0 ? 1 : 0;
  }
  EXPECT_GE(headings, 8) << matrix;
  EXPECT_GE(p8_rows, 8) << matrix;
  for (int task = 1; task <= 8; ++task) {
    EXPECT_NE(matrix.find("T" + std::to_string(task) + " (5 s)"), std::string::npos) << task;
  }
  fs::create_directories(CONTEST_REVIEW_DIR);
  fs::copy_file(pdf, std::string(CONTEST_REVIEW_DIR) + "/wide.pdf",
                fs::copy_options::overwrite_existing);
  WriteFile(out / "view.html", Opened(ReadFile(out / "standings.html"), ""));
  KeepForReview(out.Path(), "view.html", "wide.html");
  const std::string shot = std::string(CONTEST_REVIEW_DIR) + "/wide.png";
  RunChromium(chromium, {"--window-size=1400,900", "--screenshot=" + shot}, out / "view.html");
  std::cout << "wide contest: " << pages << " printed pages\n";
}

// Per part of the page, as the browser holds it: its name, the length of its text and two
// hashes of the text, then the same of its markup, with the scratch directory's path replaced
// by ROOT. The parts are every contestant's sheet and every table of the matrix.
constexpr const char* kPartDigests = R"(
function hashes(text) {
  var a = 0x811c9dc5, b = 0x9747b28c;
  for (var i = 0; i < text.length; ++i) {
    var c = text.charCodeAt(i);
    a = Math.imul(a ^ c, 16777619) >>> 0;
    b = (Math.imul(b, 0x5bd1e995) + c) >>> 0;
  }
  return text.length + ' ' + a.toString(16) + ' ' + b.toString(16);
}
function digests(root) {
  var lines = [];
  function add(name, element) {
    var text = element.textContent.split(root).join('ROOT');
    var markup = element.outerHTML.split(root).join('ROOT');
    lines.push(name + ' ' + hashes(text) + ' ' + hashes(markup));
  }
  document.querySelectorAll('table.overview').forEach(function (table, i) {
    add('matrix-' + (i + 1), table);
  });
  document.querySelectorAll('section.contestant').forEach(function (section) {
    add(section.id, section);
  });
  var out = document.createElement('pre');
  out.id = 'digests';
  out.textContent = lines.join('\n');
  document.body.appendChild(out);
}
)";

// A contest of a thousand contestants of every ending graded into ROOT/out with `options`:
// their working directories, none when the grading did not end as such a contest's does.
std::vector<std::string> GradedThousand(const TempDir& root,
                                        const std::vector<std::string>& options) {
  const std::vector<std::string> dirs =
      fixtures::WriteManyEndingsContest(root / "contest", root / "work", 1000);
  std::vector<std::string> arguments = {"grade", "contest"};
  arguments.insert(arguments.end(), dirs.begin(), dirs.end());
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"--output", root / "out"});
  if (RunTool(arguments, root.Path()).exit_code != 1) return {};
  return dirs;
}

// The page of a thousand contestants holds, part by part, what the page of one file held
// before its matrix and sheets moved beside it: the reference digests were taken from that
// page, with this fixture.
TEST(LargeContestPage, EveryPartHoldsWhatTheOneFilePageHeld) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium in PATH (Debian: apt-get install chromium)";
  TempDir root;
  const std::vector<std::string> dirs = GradedThousand(root, {"--title=Spring round"});
  ASSERT_FALSE(dirs.empty());
  std::string page = ReadFile(root / "out/standings.html");
  page.insert(page.rfind("</body>"), std::string("<script>") + kPartDigests +
                                         "document.getElementById('show-all').click();"
                                         "window.addEventListener('load', function () {"
                                         " digests('" +
                                         root.Path() + "'); });</script>");
  WriteFile(root / "out/digests.html", page);
  const std::string dom = DumpDom(chromium, root / "out/digests.html");
  const std::size_t start = dom.find("<pre id=\"digests\">");
  ASSERT_NE(start, std::string::npos);
  std::istringstream found(dom.substr(start + 18, dom.find("</pre>", start) - start - 18));
  std::istringstream expected(
      ReadFile(std::string(CONTEST_SOURCE_DIR) + "/standings/one_file_page.digests"));
  int parts = 0;
  for (std::string want, got; std::getline(expected, want); ++parts) {
    ASSERT_TRUE(std::getline(found, got)) << "the page has no part " << want;
    ASSERT_EQ(got, want) << "part " << parts + 1;
  }
  std::string more;
  EXPECT_FALSE(std::getline(found, more)) << "a part the one-file page did not have: " << more;
  EXPECT_EQ(parts, 1001);  // the matrix in one table and a thousand sheets
}

// A contest of 63 contestants, whose sheets are in three part files: sixty who end in every way
// in turn, and three whose names are markup and script: a template literal's own syntax and a
// backslash, and two that share "script>" and so are named by their paths, "</script>" in one.
class SplitPage : public testing::Test {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) GTEST_SKIP() << "no chromium in PATH (Debian: apt-get install chromium)";
    std::vector<std::string> dirs =
        fixtures::WriteManyEndingsContest(root_ / "contest", root_ / "work", 60);
    for (const std::string name : kHostileDirs) {
      dirs.push_back(root_ / ("work/" + name));
      fixtures::WriteAnswersContestant(dirs.back(), {true, false, true});
    }
    std::vector<std::string> arguments = {"grade", "contest"};
    arguments.insert(arguments.end(), dirs.begin(), dirs.end());
    arguments.insert(arguments.end(), {"--title=Spring round", "--output", root_ / "out"});
    ASSERT_EQ(RunTool(arguments, root_.Path()).exit_code, 1);
    page_ = ReadFile(root_ / "out/standings.html");
    // The run id, the second argument of the parts' loader.
    run_ = page_.substr(page_.rfind("\n('standings.parts/', '") + 23, 16);
  }

  // The DOM of the page with `script` at its end, opened at `fragment`.
  std::string Dom(const std::string& script, const std::string& fragment = "") {
    std::string page = page_;
    page.insert(page.rfind("</body>"), "<script>" + script + "</script>");
    WriteFile(root_ / "out/view.html", page);
    return DumpDom(chromium_, root_ / ("out/view.html" + fragment));
  }

  // The ids of the sheets in a dumped DOM, in its order.
  static std::vector<int> SheetRanks(const std::string& dom) {
    std::vector<int> ranks;
    const std::string mark = "<section class=\"contestant\" id=\"contestant-";
    for (std::size_t at = dom.find(mark); at != std::string::npos; at = dom.find(mark, at + 1)) {
      ranks.push_back(std::stoi(dom.substr(at + mark.size())));
    }
    return ranks;
  }

  static std::vector<int> Ranks(int first, int last) {
    std::vector<int> ranks;
    for (int rank = first; rank <= last; ++rank) ranks.push_back(rank);
    return ranks;
  }

  std::string Part(const std::string& kind, int number) {
    return root_ /
           ("out/standings.parts/" + kind + "-" + run_ + "-" + std::to_string(number) + ".js");
  }

  static constexpr const char* kHostileDirs[] = {
      "`${document.title='x'}\\u0041`<img src=x onerror=document.title='y'>", "</script>",
      "x/script>"};
  std::string chromium_;
  TempDir root_;
  std::string page_;
  std::string run_;
};

// The page opens with its standings alone: the matrix and the sheets wait in their part files,
// one of the matrix and three of sheets, each named with the page's run id.
TEST_F(SplitPage, OpensWithTheStandingsAlone) {
  const std::string dom = Dom("");
  EXPECT_EQ(StandingsRows(dom).size(), 63u);
  EXPECT_EQ(SheetRanks(dom), std::vector<int>{});
  EXPECT_NE(dom.find("<div id=\"overview\" class=\"overview-parts\" hidden=\"\">"),
            std::string::npos);
  EXPECT_EQ(dom.find("<tr><th class=\"name\""), std::string::npos);
  for (const char* button : {">Show the sheets of contestants 1 to 25 (in ranked order)</button>",
                             ">Show the sheets of contestants 26 to 50 (in ranked order)</button>",
                             ">Show the sheets of contestants 51 to 63 (in ranked order)</button>",
                             ">Show every contestant's tests</button>"}) {
    EXPECT_NE(dom.find(button), std::string::npos) << button;
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_ / "out/standings.parts")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"matrix-" + run_ + "-1.js", "sheets-" + run_ + "-1.js",
                                      "sheets-" + run_ + "-2.js", "sheets-" + run_ + "-3.js"}));
  EXPECT_EQ(std::count_if(run_.begin(), run_.end(), ::isxdigit), 16);
}

// A link to a sheet opens the part that holds it, and only that one: from the address, or
// clicked in the standings.
TEST_F(SplitPage, OpensTheSheetThatALinkNames) {
  const std::string dom = Dom("", "#contestant-30-task-1-test-1");
  EXPECT_EQ(SheetRanks(dom), Ranks(26, 50));
  EXPECT_NE(dom.find("<tr id=\"contestant-30-task-1-test-1\">"), std::string::npos);
  EXPECT_NE(dom.find("<script src=\"standings.parts/sheets-" + run_ + "-2.js\"></script>"),
            std::string::npos);
  EXPECT_EQ(dom.find("<tr><th class=\"name\""), std::string::npos);

  // Clicked once the page has loaded; the browser's clock runs on until the part is in.
  std::string page = page_;
  page.insert(page.rfind("</body>"),
              "<script>window.addEventListener('load', function () {"
              " document.querySelector('#standings a[href=\"#contestant-55\"]').click(); });"
              "</script>");
  WriteFile(root_ / "out/view.html", page);
  const std::string clicked = RunChromium(chromium_, {"--virtual-time-budget=10000", "--dump-dom"},
                                          root_ / "out/view.html");
  EXPECT_EQ(SheetRanks(clicked), Ranks(51, 63));
}

// The matrix's button brings every contestant's row into each table of the matrix, in the
// standings' order, and no sheet.
TEST_F(SplitPage, OpensTheMatrixByItsButton) {
  const std::string dom = Dom("document.querySelector('button[data-part=\"matrix\"]').click();");
  EXPECT_NE(dom.find("<div id=\"overview\" class=\"overview-parts\">"), std::string::npos);
  EXPECT_EQ(SheetRanks(dom), std::vector<int>{});
  const std::vector<std::string> names = Column(StandingsRows(dom), 1);
  std::vector<std::string> rows;
  const std::string mark = "<tr><th class=\"name\" title=\"";
  for (std::size_t at = dom.find(mark); at != std::string::npos; at = dom.find(mark, at + 1)) {
    const std::size_t name = dom.find("\">", dom.find("<a href", at)) + 2;
    rows.push_back(TextOf(dom.substr(name, dom.find("</a>", name) - name)));
  }
  EXPECT_EQ(rows, names);
  EXPECT_EQ(names.size(), 63u);
}

// "Print this sheet" prints that contestant's sheet alone.
TEST_F(SplitPage, PrintsOneSheet) {
  std::string page = page_;
  page.insert(page.rfind("</body>"),
              "<script>window.print = function () {};"
              "document.querySelector('button[data-part=\"sheets-2\"]').click();"
              "window.addEventListener('load', function () {"
              " document.getElementById('contestant-30').previousElementSibling"
              ".querySelector('button').click(); });</script>");
  WriteFile(root_ / "out/print.html", page);
  const std::string pdf = root_ / "out/one.pdf";
  RunChromium(chromium_, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf},
              root_ / "out/print.html");
  const std::string text = Output({"pdftotext", "-layout", pdf, "-"});
  const std::vector<std::string> row = StandingsRows(page_)[29];
  const std::string heading = row[1] + ": " + row[4] + " of 7 points, place " + row[0];
  EXPECT_EQ(Trimmed(text).rfind(heading, 0), 0u) << text;
  EXPECT_EQ(text.find(" of 7 points, place "), text.rfind(" of 7 points, place ")) << text;
  EXPECT_EQ(text.find("Spring round: standings"), std::string::npos) << text;
}

// A part file that is not there, or not of this page's run, is named on the page, and nothing
// of it is shown.
TEST_F(SplitPage, SaysWhenAPartIsMissingOrOfAnotherRun) {
  std::string other = ReadFile(Part("sheets", 1));
  other.replace(other.find(run_), run_.size(), "0123456789abcdef");
  struct Case {
    const char* what;
    std::string bytes;  // of sheets-RUN-1.js; none for a missing file
    std::string said;
  };
  const std::string file = "standings.parts/sheets-" + run_ + "-1.js";
  const Case cases[] = {
      {"missing", "",
       "Cannot read " + file + ": the folder standings.parts/ must stay beside the page."},
      {"of another run", other,
       file + " was not written with this page: write the standings again."},
      {"another part", ReadFile(Part("sheets", 2)),
       file + " was not written with this page: write the standings again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Part("sheets", 1));
    if (!c.bytes.empty()) WriteFile(Part("sheets", 1), c.bytes);
    const std::string dom = Dom("", "#contestant-3");
    EXPECT_EQ(SheetRanks(dom), std::vector<int>{});
    EXPECT_NE(dom.find("<p class=\"part-error\">" + c.said + "</p>"), std::string::npos) << dom;
  }
}

// Names that are markup or script, in the sheets and in the matrix, show as the text they are;
// nothing of them runs.
TEST_F(SplitPage, ShowsHostileNamesAsText) {
  const std::string dom =
      Dom("document.getElementById('show-all').click();"
          "window.addEventListener('load', function () {"
          "  var names = document.createElement('pre');"
          "  names.id = 'names';"
          "  names.textContent = Array.prototype.map.call("
          "    document.querySelectorAll('section.contestant h2, table.overview th.name a'),"
          "    function (e) { return e.textContent; }).join('\\n');"
          "  document.body.appendChild(names);"
          "  document.body.setAttribute('data-images', document.querySelectorAll('img').length);"
          "});");
  EXPECT_NE(dom.find("<title>Spring round: standings</title>"), std::string::npos);
  EXPECT_NE(dom.find("data-images=\"0\""), std::string::npos);
  const std::string names = ElementText(dom, "names");
  for (const std::string& name :
       {std::string(kHostileDirs[0]), root_ / "work/</script>", root_ / "work/x/script>"}) {
    EXPECT_NE(names.find("\n" + name + ": 2 of 7 points, place "), std::string::npos) << name;
    EXPECT_NE(names.find("\n" + name + "\n"), std::string::npos) << name;  // its matrix row
  }
}

// The standings of a thousand come in two blocks of 500 rows; a click on a heading, the first
// block's or the one repeated over the second block, sorts all thousand.
TEST(LargeContestPage, SortsOverEveryBlockOfTheStandings) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium in PATH (Debian: apt-get install chromium)";
  TempDir root;
  const std::vector<std::string> dirs = GradedThousand(root, {});
  ASSERT_FALSE(dirs.empty());
  std::vector<std::string> names;
  for (const std::string& dir : dirs) names.push_back(fs::path(dir).filename().string());
  std::sort(names.begin(), names.end());
  struct Case {
    const char* clicks;  // a script
    bool descending;
  };
  const Case cases[] = {
      {"document.querySelector('#standings th:nth-child(2)').click();", false},
      {"var second = document.querySelectorAll('thead.repeated th:nth-child(2)')[0];"
       "second.click(); second.click();",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicks);
    std::string page = ReadFile(root / "out/standings.html");
    page.insert(page.rfind("</body>"),
                std::string("<script>") + c.clicks +
                    "var shown = document.createElement('pre'); shown.id = 'shown';"
                    "shown.textContent = Array.prototype.map.call("
                    "  document.querySelectorAll('table.standings'), function (block) {"
                    "    return Array.prototype.map.call(block.tBodies[0].rows, function (row) {"
                    "      return row.cells[1].textContent; }).join('\\n'); }).join('\\n--\\n');"
                    "document.body.appendChild(shown);</script>");
    WriteFile(root / "out/sorted.html", page);
    const std::string shown = ElementText(DumpDom(chromium, root / "out/sorted.html"), "shown");
    std::vector<std::string> expected = names;
    if (c.descending) std::reverse(expected.begin(), expected.end());
    expected.insert(expected.begin() + 500, "--");
    std::string joined;
    for (const std::string& name : expected) joined += (joined.empty() ? "" : "\n") + name;
    EXPECT_EQ(shown, joined);
  }
}

}  // namespace
}  // namespace contest
