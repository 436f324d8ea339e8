// The standings page. From the top: what needs the jury (with links to each place), the
// standings table, an overview matrix of every contestant's tests, the contest in pictures,
// then one section per contestant with every test's run, points, messages and their meanings,
// and the output beside the expected where a test lost points. Printed, the first part comes
// first, the matrix in parts that each fit the width of a page, and every contestant gets a
// page of their own.
//
// The page itself holds what opens at once: the jury's problems, the standings table and the
// pictures. The matrix's rows and the sheets are parts (page_parts.h) that the page loads when
// the jury opens them, so that a page of thousands of contestants shows its standings at once.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>

#include "testlib/messages.h"
#include "tools/contest/files/decimal.h"
#include "tools/contest/files/error_words.h"
#include "tools/contest/grading/scoring.h"
#include "tools/contest/runner/time_record.h"
#include "tools/contest/standings/code_page.h"
#include "tools/contest/standings/contest_pictures.h"
#include "tools/contest/standings/diff_view.h"
#include "tools/contest/standings/jury_problems.h"
#include "tools/contest/standings/message_meanings.h"
#include "tools/contest/standings/page_parts.h"
#include "tools/contest/standings/standings.h"
#include "tools/contest/standings/test_outcome.h"

namespace contest {

namespace {

// Names from the file system, which promise no encoding.
std::string Html(std::string_view bytes) {
  return HtmlEscaped(SanitizedUtf8(bytes));
}

// The checkers' messages, in their code pages.
std::string HtmlMessage(std::string_view bytes) {
  return HtmlEscaped(MessageToUtf8(bytes));
}

// A text of the tool's own that may quote the contest directory (a reason a task was not
// graded): the directory as the page shows it.
std::string HtmlReason(const Standings& standings, std::string text) {
  if (!standings.contest_dir.empty() && standings.shown_contest_dir != standings.contest_dir) {
    for (std::size_t at = text.find(standings.contest_dir); at != std::string::npos;
         at = text.find(standings.contest_dir, at + standings.shown_contest_dir.size())) {
      text.replace(at, standings.contest_dir.size(), standings.shown_contest_dir);
    }
  }
  return Html(text);
}

// A relative path as a link: every byte outside the unreserved set percent-encoded, the
// separators kept.
std::string UrlPath(std::string_view path) {
  std::string url;
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("-._~/").find(static_cast<char>(c)) != std::string_view::npos) {
      url += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

const char* MessageClass(std::string_view message) {
  if (message.starts_with(testlib::kCorrectMessage)) return "correct";
  if (IsTestError(message)) return "jury";
  if (message.empty()) return "none";
  return "wrong";
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

// A run time for people: seconds, or what a negative value stands for (-1 is left where no
// time record was read; other negative values are the runner's status, in its words).
std::string ShownTime(const std::string& text) {
  double seconds = TimeTextSeconds(text);
  if (seconds == -1) return "none";
  if (seconds < 0) {
    return seconds >= INT32_MIN ? StatusText(static_cast<std::int32_t>(seconds))
                                : "status " + std::to_string(static_cast<long long>(seconds));
  }
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.3f s", seconds);
  return shown;
}

// Anchors: a contestant's section, a task in it, a test of that task.
std::string ContestantAnchor(std::size_t rank) {
  return "contestant-" + std::to_string(rank + 1);
}
std::string TaskAnchor(std::size_t rank, std::size_t task) {
  return ContestantAnchor(rank) + "-task-" + std::to_string(task + 1);
}
std::string TestAnchor(std::size_t rank, std::size_t task, int test) {
  return TaskAnchor(rank, task) + "-test-" + std::to_string(test);
}

// The matrix is printed in parts of at most this many test columns, each as wide as a page;
// on screen the parts stand side by side. A task is never split.
constexpr int kPartColumns = 24;

// The standings table's blocks: see StandingsTable.
constexpr std::size_t kStandingsBlockRows = 500;

// How many contestants a part file holds: their sheets, or their rows of the matrix.
constexpr std::size_t kSheetsPerPart = 25;
constexpr std::size_t kMatrixRowsPerPart = 500;

// The parts of `count` contestants of `per_part` each.
std::size_t PartCount(std::size_t count, std::size_t per_part) {
  return (count + per_part - 1) / per_part;
}

// What an overview cell says: the test's points, or a mark for a test that was not judged.
std::string CellText(TestOutcome outcome, int points) {
  const std::string_view mark = NamesOf(outcome).mark;
  return mark.empty() ? std::to_string(points) : std::string(mark);
}

bool Judged(TestOutcome outcome) {
  return NamesOf(outcome).mark.empty();
}

// The tick count of a run time that is one, as the checker read it from the time record.
std::string TicksText(const std::string& time_text) {
  const double seconds = TimeTextSeconds(time_text);
  if (seconds < 0) return {};
  const long ticks = std::lround(seconds * 91 / 5);
  return std::to_string(ticks) + (ticks == 1 ? " tick" : " ticks");
}

std::string Memory(std::int64_t kib) {
  char text[32];
  if (kib < 1024) {
    std::snprintf(text, sizeof text, "%lld KiB", static_cast<long long>(kib));
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(kib) / 1024);
  }
  return text;
}

// The run record in words, for the sheet.
std::string RunHtml(const RunRecord& run) {
  std::string html = "<span class=\"measured\">" + std::to_string(run.cpu_ms) + " ms CPU, " +
                     std::to_string(run.wall_ms) + " ms wall, " + Memory(run.peak_memory_kib) +
                     "</span>";
  html += "<br><small>";
  html += run.signalled ? "ended by " + StatusText(SignalStatus(run.signal))
                        : "exit code " + std::to_string(run.exit_code);
  if (run.limit != RunRecord::Limit::kNone) {
    html += ", stopped at the " + std::string(LimitWord(run.limit)) + " limit";
  }
  return html + "</small>";
}

// The meaning of a checker's message (or console line) beside it; empty when none is known.
std::string MeaningDiv(std::string_view bytes, std::string_view checker) {
  if (bytes.empty()) return {};
  const std::optional<FoundMeaning> found = MeaningOf(bytes, checker);
  if (!found) return {};
  std::string html = MeaningHtml(*found);
  // The run-time error's number in words.
  if (found->row->written.rfind("Runtime error", 0) == 0 && !found->values.empty()) {
    html += "; error " + found->values[0] + ": " +
            HtmlEscaped(ErrorWords(static_cast<int>(ParseDecimal(found->values[0]).value_or(0))));
  }
  return "<div class=\"meaning\" lang=\"en\">" + html + "</div>";
}

// The meaning of a console line quoted in a reason a task was not graded: the reason's last
// part that is one.
std::string ReasonMeaningDiv(const std::string& reason, std::string_view checker) {
  for (std::size_t at = reason.find(": "); at != std::string::npos;
       at = reason.find(": ", at + 1)) {
    std::string_view line = std::string_view(reason).substr(at + 2);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (MeaningOf(line, checker)) return MeaningDiv(line, checker);
  }
  return {};
}

constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
table { border-collapse: collapse; margin: 0.5em 0 1.5em; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.6em; }
thead th { background: #eee; }
td.number, th.number { text-align: right; }
table.standings { table-layout: fixed; margin: 0; }
.standings-blocks { margin: 0.5em 0 1.5em; }
table.standings thead th { cursor: pointer; user-select: none; position: sticky; top: 0; z-index: 2; }
#standings th[aria-sort=ascending]::after { content: " \25B2"; }
#standings th[aria-sort=descending]::after { content: " \25BC"; }
table.standings td { white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
table.standings td.total { font-weight: bold; }
.name { white-space: nowrap; max-width: 16em; overflow: hidden; text-overflow: ellipsis; }
#attention { border: 2px solid #d97a00; background: #fff7ec; padding: 0.2em 1em; }
#attention.clean { border-color: #17702f; background: #eff8f0; }
#attention li { margin: 0.3em 0; }
#attention summary { cursor: pointer; }
.reason, .message { white-space: pre-wrap; }
.meaning { white-space: normal; color: #444; font-size: 0.85em; font-style: italic; }
.meaning code { font-style: normal; }
.overview-parts { display: flex; align-items: flex-start; }
.overview-parts table { margin-right: 0.8em; }
table.overview thead { position: sticky; top: 0; z-index: 2; }
table.overview th, table.overview td { padding: 0.15em 0.4em; text-align: center; white-space: nowrap; }
table.overview th.name { text-align: left; position: sticky; left: 0; z-index: 1; background: #fff; }
table.overview thead th.name { background: #eee; }
table.overview td a { color: inherit; text-decoration: none; display: block; }
.all { background: #b9e4c0; }
.some { background: #fbe9a0; }
.none { background: #f5b8b8; }
.time { background: #d7c0ee; }
.wall { background: #b3c7f2; }
.memory { background: #f2c6e6; }
.output-limit { background: #c9eef2; }
.crash { background: #e0412f; color: #fff; font-weight: bold; }
.exit-code { background: #f08c5a; }
.no-output { background: #d6d6d6; }
.runner-failure { background: #7a4b00; color: #fff; font-weight: bold; }
.test-error { background: #ffab40; font-weight: bold; }
.compile-error { background: #8d8d8d; color: #fff; }
.no-program { background: #e8e8e8; color: #666; }
.not-graded { background: #fde2c8; }
.legend { line-height: 2; }
.legend span.mark { display: inline-block; min-width: 1.6em; text-align: center; padding: 0 0.3em; border: 1px solid #bbb; }
.legend .entry { white-space: nowrap; margin-right: 1em; }
.incomplete { font-weight: normal; font-size: 0.8em; color: #a04000; }
.correct { color: #17702f; }
.wrong { color: #b00020; }
.jury { color: #a04000; font-weight: bold; }
.short { background: #fbeaea; }
.over { color: #b00020; font-weight: bold; }
.measured { white-space: nowrap; }
section.contestant { border-top: 2px solid #ccc; margin-top: 1em; }
@media screen {
  /* A sheet out of view is laid out only when it comes near: a large contest loads at once. */
  section.contestant { content-visibility: auto; contain-intrinsic-size: auto 1500px; }
  .standings-block { content-visibility: auto; contain-intrinsic-size: auto 15000px; }
}
table.tests thead th { position: sticky; top: 0; z-index: 1; }
table.tests th[scope=row] { text-align: left; vertical-align: top; background: #f6f6f6; }
table.tests td.run { min-width: 8em; }
table.tests td.message { min-width: 16em; }
.diff-view summary { cursor: pointer; color: #0645ad; font-style: normal; }
.diff-view { white-space: normal; color: #222; }
table.diff th { font-weight: normal; }
table.diff .ws.end { font-size: 0.7em; border: 1px solid #90b4e0; border-radius: 2px; padding: 0 1px; }
table.diff { margin: 0.3em 0; }
table.diff td { vertical-align: top; padding: 0; }
table.diff pre { margin: 0; padding: 0.3em; font-size: 0.85em; }
table.diff .row { display: block; }
table.diff .row.differs { background: #fde7e7; }
table.diff .ln { display: inline-block; min-width: 3em; color: #888; user-select: none; }
table.diff .ws, table.diff .byte { color: #1565c0; }
table.diff mark { background: #ffd54f; outline: 1px solid #b00020; }
table.diff .note { color: #888; font-style: italic; }
#pictures figure { display: inline-block; margin: 0.3em 1.5em 0.8em 0; vertical-align: top; }
#pictures figcaption { font-size: 0.85em; color: #444; }
#pictures .task-pictures { break-inside: avoid; }
#pictures h3 { margin: 0.6em 0 0.2em; }
svg.chart { font-family: sans-serif; font-size: 10px; }
svg.chart rect { fill: #4a78b5; }
svg.chart .flagged rect { fill: #c0392b; }
svg.chart .axis { stroke: #222; }
svg.chart text { fill: #222; }
svg.chart text.count, svg.chart text.label { text-anchor: middle; }
svg.chart .flagged text.count { fill: #c0392b; font-weight: bold; }
#flags { border-left: 4px solid #c0392b; padding-left: 0.8em; }
#overview[hidden] { display: none; }
.part-load button, #page-tools button { font: inherit; cursor: pointer; }
.part-error { color: #b00020; font-weight: bold; }
.sheet-tools { margin: 0.5em 0 0; text-align: right; }
@media print {
  body.print-one > :not(#sheets), body.print-one .sheet-part > :not(.printing) { display: none; }
  body.print-one section.printing { break-before: auto; }
}
@media print {
  body { margin: 0; font-size: 10pt; }
  a { color: inherit; text-decoration: none; }
  .screen-only, #standings th::after { display: none; }
  table.standings th { cursor: auto; }
  section.contestant { break-before: page; border-top: none; margin-top: 0; }
  table.overview, table.standings { font-size: 8pt; }
  table, tr { break-inside: avoid; }
  .overview-parts { display: block; }
  .overview-parts table, table.standings { break-inside: auto; }
  .overview-parts table + table { margin-top: 1em; }
  #pictures { break-before: page; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

// Sorts the standings by the clicked column; a second click on it reverses the order. Ties
// keep the ranked order, and a task that was not graded sorts below every score. The rows are
// sorted over every block of the table, and each block keeps its number of rows.
constexpr const char* kScript = R"(
(function () {
  var headers = document.getElementById('standings').tHead.rows[0].cells;
  var bodies = Array.prototype.map.call(document.querySelectorAll('table.standings'),
                                        function (block) { return block.tBodies[0]; });
  var sizes = bodies.map(function (body) { return body.rows.length; });
  var sorted = -1;
  var descending = false;
  function key(row, column, numeric) {
    var value = row.cells[column].getAttribute('data-value');
    if (!numeric) return value;
    return value === '' ? -Infinity : Number(value);
  }
  Array.prototype.forEach.call(headers, function (header, column) {
    header.addEventListener('click', function () {
      var numeric = header.getAttribute('data-type') === 'number';
      descending = column === sorted ? !descending
                                     : header.getAttribute('data-first') === 'descending';
      sorted = column;
      var rows = [];
      bodies.forEach(function (body) { rows.push.apply(rows, body.rows); });
      rows.sort(function (a, b) {
        var x = key(a, column, numeric);
        var y = key(b, column, numeric);
        var order = numeric ? (x < y ? -1 : x > y ? 1 : 0) : x.localeCompare(y);
        if (descending) order = -order;
        return order || a.getAttribute('data-rank') - b.getAttribute('data-rank');
      });
      var at = 0;
      bodies.forEach(function (body, block) {
        rows.slice(at, at + sizes[block]).forEach(function (row) { body.appendChild(row); });
        at += sizes[block];
      });
      Array.prototype.forEach.call(headers, function (other) {
        other.removeAttribute('aria-sort');
      });
      header.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
    });
  });
  // The headings repeated at each block sort as the first block's do.
  document.querySelectorAll('table.standings thead.repeated tr').forEach(function (row) {
    Array.prototype.forEach.call(row.cells, function (cell, column) {
      cell.addEventListener('click', function () { headers[column].click(); });
    });
  });
})();
)";

class Page {
 public:
  explicit Page(const Standings& standings) : standings_(standings), ranking_(Rank(standings)) {
    for (std::size_t rank = 0; rank < ranking_.order.size(); ++rank) {
      rank_of_[ranking_.order[rank]] = rank;
    }
    for (const TaskEntry& task : standings.tasks) max_total_ += task.MaxTotal();
  }

  // The part files are made twice, once for the run's id that names them and once to be
  // written, so that no more than one is held at a time.
  std::optional<StandingsPage> Build(const PagePartWriter& write_part) {
    RunId id;
    auto hash = [&id](std::size_t, const std::vector<std::string>& fragments) {
      id.AddPart(fragments);
      return true;
    };
    EachMatrixPart(hash);
    EachSheetPart(hash);
    const std::string run = id.Text();
    const std::size_t count = ranking_.order.size();
    const std::size_t matrix_parts = PartCount(count, kMatrixRowsPerPart);
    const std::size_t sheet_parts = PartCount(count, kSheetsPerPart);

    const std::string heading =
        standings_.title.empty() ? "Standings" : Html(standings_.title) + ": standings";
    html_ = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
            heading + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" + heading +
            "</h1>\n";
    Summary();
    Attention();
    PageTools();
    StandingsTable();
    Overview();
    html_ += ContestPicturesHtml(standings_, ranking_);
    SheetPlaces(sheet_parts);
    html_ += "<script>";
    html_ += kScript;
    html_ += PartsLoaderScript(run, kSheetsPerPart, sheet_parts, matrix_parts, count);
    html_ += "</script>\n</body>\n</html>\n";
    StandingsPage page{std::move(html_), run};

    auto write = [&](std::string_view kind) {
      return [&, kind](std::size_t number, const std::vector<std::string>& fragments) {
        return write_part(
            {PartFileName(kind, run, number), PartScript(kind, run, number, fragments)});
      };
    };
    if (!EachMatrixPart(write(kMatrixPart)) || !EachSheetPart(write(kSheetsPart))) {
      return std::nullopt;
    }
    return page;
  }

 private:
  void Summary() {
    std::size_t not_graded = 0;
    for (const ContestantResults& contestant : standings_.contestants) {
      for (const TaskResult& result : contestant.results) not_graded += result.sheet ? 0 : 1;
    }
    html_ += "<p id=\"summary\">Contest " + Html(standings_.shown_contest_dir) + ": " +
             std::to_string(standings_.contestants.size()) + " contestants, " +
             std::to_string(standings_.tasks.size()) + " tasks, at most " +
             std::to_string(max_total_) + " points.";
    if (not_graded > 0) {
      html_ += " <span class=\"not-graded\">" + std::to_string(not_graded) +
               (not_graded == 1 ? " result" : " results") + " not graded.</span>";
    }
    html_ += "</p>\n";
    if (!standings_.made.empty()) {
      html_ += "<p id=\"made\">Made " + Html(standings_.made) + ".</p>\n";
    }
  }

  std::string Link(const JuryProblem& problem, const std::string& text) {
    const std::size_t rank = rank_of_[problem.contestant];
    const std::string anchor = problem.test > 0 ? TestAnchor(rank, problem.task, problem.test)
                                                : TaskAnchor(rank, problem.task);
    return "<a href=\"#" + anchor + "\">" + text + "</a>";
  }

  std::string Where(const JuryProblem& problem) {
    std::string text = Html(standings_.contestants[problem.contestant].name) + " " +
                       Html(standings_.tasks[problem.task].name);
    if (problem.test > 0) text += " test " + std::to_string(problem.test);
    return Link(problem, text);
  }

  // Missing programs, one line per task with its count; the contestants open from it.
  void MissingProgramsByTask(const std::vector<const JuryProblem*>& members) {
    std::map<std::size_t, std::vector<const JuryProblem*>> by_task;
    for (const JuryProblem* problem : members) by_task[problem->task].push_back(problem);
    html_ += "<ul>\n";
    for (const auto& [task, missing] : by_task) {
      html_ += "<li><details><summary>" + Html(standings_.tasks[task].name) + ": " +
               std::to_string(missing.size()) +
               (missing.size() == 1 ? " contestant" : " contestants") + "</summary>";
      for (std::size_t i = 0; i < missing.size(); ++i) {
        html_ += (i == 0 ? "" : ", ") +
                 Link(*missing[i], Html(standings_.contestants[missing[i]->contestant].name));
      }
      html_ += "</details></li>\n";
    }
    html_ += "</ul>";
  }

  // Everything the jury must look at, grouped as the end of `contest grade` groups it, every
  // place a link to its detail.
  void Attention() {
    const std::vector<JuryProblem> problems = FindJuryProblems(standings_);
    if (problems.empty()) {
      html_ +=
          "<section id=\"attention\" class=\"clean\"><h2>For the jury</h2><p>Nothing needs the "
          "jury: every task was graded, every program was there, and no test met a missing "
          "jury or runner file.</p></section>\n";
      return;
    }
    html_ += "<section id=\"attention\"><h2>For the jury</h2>\n<ul>\n";
    for (const JuryProblemGroup& group : GroupJuryProblems(problems)) {
      const std::vector<const JuryProblem*>& members = group.members;
      const bool tests = TestKind(group.kind);
      std::string heading;
      if (group.kind == JuryProblem::Kind::kTestError) {
        heading = "<span class=\"message jury\">" + HtmlMessage(group.text) + "</span>";
      } else if (group.kind == JuryProblem::Kind::kNotGraded) {
        heading = "Not graded (the checker is missing or stopped)";
      } else {
        heading = JuryProblemHeading(group.kind);
        heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
      }
      html_ += "<li>" + heading + ": " + std::to_string(members.size()) +
               (tests ? " test" : " task") + (members.size() == 1 ? "" : "s");
      if (group.kind == JuryProblem::Kind::kNotGraded) {
        html_ += "<ul>\n";
        for (const JuryProblem* problem : members) {
          html_ += "<li>" + Where(*problem) + ": <span class=\"reason\">" +
                   HtmlReason(standings_, problem->text) + "</span>" +
                   ReasonMeaningDiv(problem->text, standings_.CheckerOf(problem->task)) + "</li>\n";
        }
        html_ += "</ul>";
      } else if (group.kind == JuryProblem::Kind::kCompileError) {
        html_ += "<ul>\n";
        for (const JuryProblem* problem : members) {
          html_ += "<li>" + Where(*problem) + ": <a class=\"compile-log\" href=\"" +
                   HtmlEscaped(UrlPath(standings_.contestants[problem->contestant]
                                           .results[problem->task]
                                           .compile_log_link)) +
                   "\">the compiler's messages</a></li>\n";
        }
        html_ += "</ul>";
      } else if (group.kind == JuryProblem::Kind::kMissingProgram) {
        MissingProgramsByTask(members);
      } else {
        html_ += "<br>";
        for (std::size_t i = 0; i < members.size(); ++i) {
          html_ += (i == 0 ? "" : ", ") + Where(*members[i]);
        }
        if (group.kind == JuryProblem::Kind::kTestError) html_ += MeaningDiv(group.text, "");
      }
      html_ += "</li>\n";
    }
    html_ += "</ul>\n</section>\n";
  }

  std::string TaskTitle(const TaskEntry& task) {
    return "at most " + std::to_string(task.MaxTotal()) + " points, time limit " +
           Seconds(task.TimeLimitSeconds());
  }

  // The width of each column of the standings, in em, so that the blocks of the table, each
  // laid out on its own, line up: a task's column holds its name and "not graded".
  std::vector<double> StandingsWidths() {
    std::vector<double> widths = {4.5, 14};
    for (const TaskEntry& task : standings_.tasks) {
      widths.push_back(std::max(6.5, 0.7 * static_cast<double>(task.name.size()) + 1.8));
    }
    widths.push_back(8.5);
    return widths;
  }

  // A table of the standings' blocks: its width and columns, then its headings.
  std::string StandingsTableStart(const std::string& attributes, const std::string& headings) {
    const std::vector<double> widths = StandingsWidths();
    std::string html = "<table " + attributes + " style=\"width: " +
                       EmText(std::accumulate(widths.begin(), widths.end(), 0.0)) +
                       "\">\n<colgroup>";
    for (double width : widths) html += "<col style=\"width: " + EmText(width) + "\">";
    return html + "</colgroup>\n" + headings + "\n<tbody>\n";
  }

  static std::string EmText(double em) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fem", em);
    return text;
  }

  void StandingsRow(std::size_t rank) {
    const std::size_t index = ranking_.order[rank];
    const ContestantResults& contestant = standings_.contestants[index];
    const std::string place = std::to_string(ranking_.places[index]);
    html_ += "<tr data-rank=\"" + std::to_string(rank) + "\">";
    html_ += "<td class=\"number\" data-value=\"" + place + "\">" + place + "</td>";
    html_ += "<td class=\"name\" data-value=\"" + Html(contestant.name) + "\" title=\"" +
             Html(contestant.name) + "\"><a href=\"#" + ContestantAnchor(rank) + "\">" +
             Html(contestant.name) + "</a></td>";
    for (const TaskResult& result : contestant.results) {
      if (result.sheet) {
        std::string points = std::to_string(result.points);
        html_ += "<td class=\"number\" data-value=\"" + points + "\">" + points + "</td>";
      } else {
        html_ += "<td class=\"number not-graded\" data-value=\"\" title=\"" +
                 HtmlReason(standings_, result.not_graded) + "\">not graded</td>";
      }
    }
    std::string total = std::to_string(ranking_.totals[index]);
    html_ += "<td class=\"number total\" data-value=\"" + total + "\">" + total;
    if (!contestant.Complete()) html_ += " <span class=\"incomplete\">(incomplete)</span>";
    html_ += "</td></tr>\n";
  }

  // The table comes in blocks of kStandingsBlockRows rows, each a table of the same columns
  // repeating the headings; the first is the one whose headings sort, and a block out of view is
  // laid out only when it comes near, so that a table of thousands shows at once.
  void StandingsTable() {
    html_ +=
        "<h2>Standings</h2>\n<p class=\"screen-only\">Click a column heading to sort by it.</p>\n";
    std::string row = "<tr>";
    row += "<th class=\"number\" data-type=\"number\" data-first=\"ascending\">Place</th>";
    row += "<th data-type=\"text\" data-first=\"ascending\">Contestant</th>";
    for (const TaskEntry& task : standings_.tasks) {
      row += "<th class=\"number\" data-type=\"number\" data-first=\"descending\" title=\"" +
             TaskTitle(task) + "\">" + Html(task.name) + "</th>";
    }
    row += "<th class=\"number\" data-type=\"number\" data-first=\"descending\">Total</th></tr>";
    html_ += "<div class=\"standings-blocks\">\n";
    html_ +=
        StandingsTableStart("id=\"standings\" class=\"standings\"", "<thead>" + row + "</thead>");
    const std::size_t count = ranking_.order.size();
    for (std::size_t rank = 0; rank < count; ++rank) {
      if (rank > 0 && rank % kStandingsBlockRows == 0) {
        html_ += "</tbody>\n</table>\n" +
                 std::string(rank > kStandingsBlockRows ? "</div>\n" : "") +
                 "<div class=\"standings-block\">" +
                 StandingsTableStart("class=\"standings\"",
                                     "<thead class=\"repeated\">" + row + "</thead>");
      }
      StandingsRow(rank);
    }
    html_ += "</tbody>\n</table>\n" + std::string(count > kStandingsBlockRows ? "</div>\n" : "") +
             "</div>\n";
  }

  void Legend() {
    html_ += "<p class=\"legend\" id=\"legend\">";
    for (const OutcomeNames& names : kOutcomeNames) {
      // A judged test shows its points: 2 of 2, 1 of 2, 0.
      const std::string mark = names.outcome == TestOutcome::kAllCorrect    ? "2"
                               : names.outcome == TestOutcome::kSomeCorrect ? "1"
                               : names.outcome == TestOutcome::kNoneCorrect
                                   ? "0"
                                   : std::string(names.mark);
      html_ += "<span class=\"entry\"><span class=\"mark " + std::string(names.css) + "\">" + mark +
               "</span> " + std::string(names.legend) + "</span> ";
    }
    html_ +=
        "<span class=\"entry\"><span class=\"mark not-graded\">not graded</span> the task was "
        "not graded</span></p>\n";
  }

  // The tasks of each part of the matrix: as many as fit in kPartColumns test columns.
  std::vector<std::vector<std::size_t>> Parts() {
    std::vector<std::vector<std::size_t>> parts;
    int columns = 0;
    for (std::size_t task = 0; task < standings_.tasks.size(); ++task) {
      const int width = std::max(standings_.tasks[task].tests, 1);
      if (parts.empty() || columns + width > kPartColumns) {
        parts.emplace_back();
        columns = 0;
      }
      parts.back().push_back(task);
      columns += width;
    }
    return parts;
  }

  // A row per contestant, a cell per task and test marked with what happened there, in parts
  // that each fit a printed page; each part repeats the names and its headings. The page holds
  // the headings; the rows come from the matrix's part files.
  void Overview() {
    html_ += "<h2>Every test</h2>\n";
    Legend();
    html_ +=
        "<p class=\"screen-only\">A test that lost points opens its output beside the expected "
        "from its last message: blanks show as &#183;, tabs as &#8594;, line ends as CR and "
        "LF.</p>\n";
    html_ +=
        "<p class=\"screen-only part-load\" id=\"overview-load\"><span><button type=\"button\" "
        "data-part=\"matrix\">Show every contestant's tests</button></span></p>\n";
    html_ += "<div id=\"overview\" class=\"overview-parts\" hidden>\n";
    for (const std::vector<std::size_t>& part : Parts()) OverviewPart(part);
    html_ += "</div>\n";
  }

  void OverviewPart(const std::vector<std::size_t>& tasks) {
    html_ +=
        "<table class=\"overview\">\n<thead><tr><th rowspan=\"2\" class=\"name\">Contestant</th>";
    for (std::size_t task_index : tasks) {
      const TaskEntry& task = standings_.tasks[task_index];
      html_ += "<th colspan=\"" + std::to_string(std::max(task.tests, 1)) + "\" title=\"" +
               TaskTitle(task) + "\">" + Html(task.name) + " <small>(" +
               Seconds(task.TimeLimitSeconds()) + ")</small></th>";
    }
    html_ += "</tr>\n<tr>";
    for (std::size_t task_index : tasks) {
      const TaskEntry& task = standings_.tasks[task_index];
      for (int t = 1; t <= std::max(task.tests, 1); ++t) {
        html_ += "<th>" + (task.tests >= 1 ? std::to_string(t) : std::string()) + "</th>";
      }
    }
    html_ += "</tr></thead>\n<tbody>\n</tbody>\n</table>\n";
  }

  // The rows of the contestants ranked `first` to before `end` in the matrix's part `tasks`.
  void OverviewRows(const std::vector<std::size_t>& tasks, std::size_t first, std::size_t end) {
    for (std::size_t rank = first; rank < end; ++rank) {
      const ContestantResults& contestant = standings_.contestants[ranking_.order[rank]];
      html_ += "<tr><th class=\"name\" title=\"" + Html(contestant.name) + "\"><a href=\"#" +
               ContestantAnchor(rank) + "\">" + Html(contestant.name) + "</a></th>";
      for (std::size_t task_index : tasks) OverviewCells(rank, task_index, contestant);
      html_ += "</tr>\n";
    }
  }

  // What `write` adds to the page, taken aside.
  template <typename Write>
  std::string Captured(Write write) {
    std::string page = std::move(html_);
    html_.clear();
    write();
    std::swap(page, html_);
    return page;
  }

  // What a part file holds, in the order of the files: its number (from 1) and its fragments;
  // false stops the walk.
  using PartTaker = std::function<bool(std::size_t, const std::vector<std::string>&)>;

  // Per part file of the matrix, per table of the matrix: the rows of its contestants.
  bool EachMatrixPart(const PartTaker& take) {
    const std::vector<std::vector<std::size_t>> tables = Parts();
    const std::size_t count = ranking_.order.size();
    for (std::size_t first = 0; first < count; first += kMatrixRowsPerPart) {
      const std::size_t end = std::min(count, first + kMatrixRowsPerPart);
      std::vector<std::string> part;
      for (const std::vector<std::size_t>& tasks : tables) {
        part.push_back(Captured([&] { OverviewRows(tasks, first, end); }));
      }
      if (!take(first / kMatrixRowsPerPart + 1, part)) return false;
    }
    return true;
  }

  // Per part file of the sheets: the sheet of each of its contestants.
  bool EachSheetPart(const PartTaker& take) {
    const std::size_t count = ranking_.order.size();
    for (std::size_t first = 0; first < count; first += kSheetsPerPart) {
      std::vector<std::string> part;
      for (std::size_t rank = first; rank < std::min(count, first + kSheetsPerPart); ++rank) {
        part.push_back(Captured([&] { Contestant(rank); }));
      }
      if (!take(first / kSheetsPerPart + 1, part)) return false;
    }
    return true;
  }

  // Where each part file's sheets go, with the button that loads them.
  void SheetPlaces(std::size_t parts) {
    html_ += "<div id=\"sheets\">\n";
    const std::size_t count = ranking_.order.size();
    for (std::size_t part = 0; part < parts; ++part) {
      const std::string number = std::to_string(part + 1);
      html_ += "<div class=\"sheet-part\" id=\"sheets-" + number +
               "\"><p class=\"screen-only part-load\"><button type=\"button\" data-part=\"sheets-" +
               number + "\">Show the sheets of contestants " +
               std::to_string(part * kSheetsPerPart + 1) + " to " +
               std::to_string(std::min(count, (part + 1) * kSheetsPerPart)) +
               " (in ranked order)</button></p></div>\n";
    }
    html_ += "</div>\n";
  }

  // Loading every part, and printing all of it.
  void PageTools() {
    html_ +=
        "<p class=\"screen-only\" id=\"page-tools\">Every test and every contestant's sheet "
        "open from the standings and from buttons below, or all at once: <button type=\"button\" "
        "id=\"show-all\">Show everything</button> <button type=\"button\" id=\"print-all\">Print "
        "everything</button></p>\n<noscript><p class=\"part-error\">The matrix and the sheets "
        "are opened by the page's script: allow scripts for this page.</p></noscript>\n";
  }

  TestOutcome Outcome(const ContestantResults& contestant, std::size_t task_index, int test) {
    const TaskResult& result = contestant.results[task_index];
    const TestDetails* details = contestant.Details(task_index, test);
    return OutcomeOf(*result.sheet, test, details != nullptr ? details->run : std::nullopt,
                     !result.compile_log.empty());
  }

  void OverviewCells(std::size_t rank, std::size_t task_index,
                     const ContestantResults& contestant) {
    const TaskEntry& task = standings_.tasks[task_index];
    const TaskResult& result = contestant.results[task_index];
    const int cells = std::max(task.tests, 1);
    if (!result.sheet || result.sheet->tests < 1) {
      html_ +=
          "<td colspan=\"" + std::to_string(cells) + "\" class=\"not-graded\" title=\"" +
          (result.sheet ? std::string("no tests") : HtmlReason(standings_, result.not_graded)) +
          "\"><a href=\"#" + TaskAnchor(rank, task_index) + "\">" +
          (result.sheet ? "no tests" : "not graded") + "</a></td>";
      return;
    }
    const GradeSheet& sheet = *result.sheet;
    for (int t = 1; t <= sheet.tests; ++t) {
      const TestOutcome outcome = Outcome(contestant, task_index, t);
      int points = 0;
      for (int q = 1; q <= sheet.questions; ++q) points += EarnedPoints(task, sheet, q, t);
      const OutcomeNames& names = NamesOf(outcome);
      const bool whole_task =
          outcome == TestOutcome::kNoProgram || outcome == TestOutcome::kCompileError;
      html_ += "<td class=\"" + std::string(names.css) + "\"";
      if (!Judged(outcome)) html_ += " title=\"" + std::string(names.legend) + "\"";
      html_ += "><a href=\"#" +
               (whole_task ? TaskAnchor(rank, task_index) : TestAnchor(rank, task_index, t)) +
               "\">" + CellText(outcome, points) + "</a></td>";
    }
  }

  // One table per contestant: a block of rows per task, a row per test and question.
  void Contestant(std::size_t rank) {
    const std::size_t index = ranking_.order[rank];
    const ContestantResults& contestant = standings_.contestants[index];
    html_ += "<section class=\"contestant\" id=\"" + ContestantAnchor(rank) + "\">\n<h2>" +
             Html(contestant.name) + ": " + std::to_string(ranking_.totals[index]) + " of " +
             std::to_string(max_total_) + " points, place " +
             std::to_string(ranking_.places[index]) + "</h2>\n";
    if (!standings_.title.empty()) html_ += "<p>" + Html(standings_.title) + "</p>\n";
    html_ +=
        "<table class=\"tests\"><thead><tr><th>Task</th><th>Test</th><th>Run</th>"
        "<th>Question</th><th>Points</th><th>Message</th></tr></thead><tbody>\n";
    for (std::size_t task_index = 0; task_index < standings_.tasks.size(); ++task_index) {
      TaskRows(rank, task_index, contestant);
    }
    html_ += "</tbody></table>\n</section>\n";
  }

  // `more` follows the message and its meaning (HTML).
  std::string MessageCell(const std::string& message, std::size_t task_index,
                          const std::string& more = {}) {
    return std::string("<td class=\"message ") + MessageClass(message) + "\">" +
           HtmlMessage(message) + MeaningDiv(message, standings_.CheckerOf(task_index)) + more +
           "</td>";
  }

  // The run of a test: its time as the checker read it, with the ticks, the run record's
  // milliseconds and memory, the lab's host that ran it, and how the run ended when it was not
  // judged.
  std::string RunCell(const TaskEntry& task, const GradeSheet& sheet, int t, TestOutcome outcome,
                      const TestDetails* details, const std::string& span) {
    const double seconds = TimeTextSeconds(sheet.times[t]);
    const bool over = seconds > task.TimeLimitSeconds();
    std::string html = "<td class=\"number run" + std::string(over ? " over" : "") +
                       "\" rowspan=\"" + span + "\" title=\"" + Html(sheet.times[t]) + "\">" +
                       ShownTime(sheet.times[t]);
    const std::string ticks = TicksText(sheet.times[t]);
    if (!ticks.empty()) html += " <small>(" + ticks + ")</small>";
    if (over) html += "<br>over the limit";
    if (details != nullptr && details->run) html += "<br>" + RunHtml(*details->run);
    if (details != nullptr && !details->host.empty()) {
      html += "<br><small>on " + Html(details->host) + "</small>";
    }
    if (!Judged(outcome)) {
      const OutcomeNames& names = NamesOf(outcome);
      html += "<br><span class=\"verdict " + std::string(names.css) + "\">" +
              std::string(names.mark) + " " + std::string(names.legend) + "</span>";
    }
    return html + "</td>";
  }

  // The output beside the expected, closed until opened; for the screen only.
  std::string DiffDetails(const TaskEntry& task, int t, const OutputDiff& diff) {
    const std::string file = Html(TestFileName(task, ".ki", t));
    return "<details class=\"diff-view screen-only\"><summary>The output beside the expected (" +
           file + ")</summary>" +
           DiffViewHtml(diff, "The contestant's " + file, "The jury's " + file) + "</details>";
  }

  void TaskRows(std::size_t rank, std::size_t task_index, const ContestantResults& contestant) {
    const TaskEntry& task = standings_.tasks[task_index];
    const TaskResult& result = contestant.results[task_index];
    const std::string limit = "time limit " + Seconds(task.TimeLimitSeconds());
    const std::string id = " id=\"" + TaskAnchor(rank, task_index) + "\"";
    if (!result.sheet) {
      html_ += "<tr" + id + "><th scope=\"row\">" + Html(task.name) + "<br><small>" + limit +
               "</small></th><td colspan=\"5\" class=\"not-graded\">not graded: <span "
               "class=\"reason\">" +
               HtmlReason(standings_, result.not_graded) + "</span>" +
               ReasonMeaningDiv(result.not_graded, standings_.CheckerOf(task_index)) +
               "</td></tr>\n";
      return;
    }
    const GradeSheet& sheet = *result.sheet;
    const TestOutcome first = sheet.tests >= 1 && sheet.questions >= 1
                                  ? Outcome(contestant, task_index, 1)
                                  : TestOutcome::kAllCorrect;
    const bool no_program = first == TestOutcome::kNoProgram || first == TestOutcome::kCompileError;
    const int rows = no_program ? 1 : sheet.tests * sheet.questions;
    // The task's anchor is on its heading cell, so the first row can hold its first test's.
    const std::string task_cell =
        "<th scope=\"row\"" + id + " rowspan=\"" + std::to_string(std::max(rows, 1)) + "\">" +
        Html(task.name) + "<br>" + std::to_string(result.points) + " of " +
        std::to_string(task.MaxTotal()) + "<br><small>" + limit + "</small></th>";
    if (sheet.tests * sheet.questions == 0) {
      html_ += "<tr>" + task_cell + "<td colspan=\"5\">no tests</td></tr>\n";
      return;
    }
    if (no_program) {
      const OutcomeNames& names = NamesOf(first);
      std::string log;
      if (!result.compile_log_link.empty()) {
        log = "<br><a class=\"compile-log\" href=\"" +
              HtmlEscaped(UrlPath(result.compile_log_link)) + "\">the compiler's messages</a>";
      }
      html_ += "<tr>" + task_cell + "<td colspan=\"2\" class=\"" + std::string(names.css) + "\">" +
               std::string(names.legend) + ": no test ran" + log +
               "</td><td colspan=\"2\" class=\"number short\">" + std::to_string(result.points) +
               " / " + std::to_string(task.MaxTotal()) + "</td>" +
               MessageCell(sheet.messages[1][1], task_index) + "</tr>\n";
      return;
    }
    for (int t = 1; t <= sheet.tests; ++t) {
      const TestDetails* details = contestant.Details(task_index, t);
      const TestOutcome outcome = Outcome(contestant, task_index, t);
      for (int q = 1; q <= sheet.questions; ++q) {
        std::string row_id;
        if (q == 1) row_id = " id=\"" + TestAnchor(rank, task_index, t) + "\"";
        html_ += "<tr" + row_id + ">";
        if (t == 1 && q == 1) html_ += task_cell;
        if (q == 1) {
          const std::string span = std::to_string(sheet.questions);
          html_ += "<td class=\"number\" rowspan=\"" + span + "\">" + std::to_string(t) + "</td>";
          html_ += RunCell(task, sheet, t, outcome, details, span);
        }
        const int points = EarnedPoints(task, sheet, q, t);
        const int max = task.max_points[q][t];
        html_ += "<td class=\"number\">" + std::to_string(q) + "</td>";
        html_ += std::string("<td class=\"number") + (points < max ? " short" : "") + "\">" +
                 std::to_string(points) + " / " + std::to_string(max) + "</td>";
        const bool last = q == sheet.questions && details != nullptr && details->diff;
        html_ += MessageCell(sheet.messages[q][t], task_index,
                             last ? DiffDetails(task, t, *details->diff) : std::string()) +
                 "</tr>\n";
      }
    }
  }

  const Standings& standings_;
  const Ranking ranking_;
  std::map<std::size_t, std::size_t> rank_of_;
  int max_total_ = 0;
  std::string html_;
};

}  // namespace

std::optional<StandingsPage> MakeStandingsPage(const Standings& standings,
                                               const PagePartWriter& write_part) {
  return Page(standings).Build(write_part);
}

}  // namespace contest
