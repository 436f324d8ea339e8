// The standings page. From the top: what needs the jury (with links to each place), the
// standings table, an overview matrix of every contestant's tests, then one section per
// contestant with every test's run time, points and messages. Printed, the first part fills
// the first page and every contestant gets a page of their own.
#include <cstdint>
#include <cstdio>
#include <map>

#include "testlib/messages.h"
#include "tools/contest/grading/scoring.h"
#include "tools/contest/runner/time_record.h"
#include "tools/contest/standings/code_page.h"
#include "tools/contest/standings/jury_problems.h"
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

struct OutcomeLook {
  const char* css;    // class of the overview cell
  const char* label;  // for the legend and the cell's tooltip
};

OutcomeLook LookOf(TestOutcome outcome) {
  switch (outcome) {
    case TestOutcome::kAllCorrect:
      return {"all", "all questions correct"};
    case TestOutcome::kSomeCorrect:
      return {"some", "some questions correct"};
    case TestOutcome::kNoneCorrect:
      return {"none", "no question correct"};
    case TestOutcome::kOverTimeLimit:
      return {"time", "over the time limit"};
    case TestOutcome::kNoOutput:
      return {"no-output", "no output"};
    case TestOutcome::kTestError:
      return {"test-error", "TEST ERROR: a jury or runner file is missing"};
    case TestOutcome::kNoProgram:
      return {"no-program", "no program"};
  }
  return {"", ""};
}

constexpr TestOutcome kAllOutcomes[] = {TestOutcome::kAllCorrect,  TestOutcome::kSomeCorrect,
                                        TestOutcome::kNoneCorrect, TestOutcome::kOverTimeLimit,
                                        TestOutcome::kNoOutput,    TestOutcome::kTestError,
                                        TestOutcome::kNoProgram};

// What an overview cell says: the test's points, or a mark for a test that was not judged.
std::string CellText(TestOutcome outcome, int points) {
  switch (outcome) {
    case TestOutcome::kOverTimeLimit:
      return "TL";
    case TestOutcome::kNoOutput:
      return "&#8709;";
    case TestOutcome::kTestError:
      return "!";
    case TestOutcome::kNoProgram:
      return "&#8211;";
    default:
      return std::to_string(points);
  }
}

constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
table { border-collapse: collapse; margin: 0.5em 0 1.5em; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.6em; }
td.number, th.number { text-align: right; }
#standings th { background: #eee; cursor: pointer; user-select: none; }
#standings th[aria-sort=ascending]::after { content: " \25B2"; }
#standings th[aria-sort=descending]::after { content: " \25BC"; }
#standings td { white-space: nowrap; }
#standings td.total { font-weight: bold; }
#attention { border: 2px solid #d97a00; background: #fff7ec; padding: 0.2em 1em; }
#attention.clean { border-color: #17702f; background: #eff8f0; }
#attention li { margin: 0.3em 0; }
.reason, .message { white-space: pre-wrap; }
#overview th, #overview td { padding: 0.15em 0.4em; text-align: center; }
#overview th.name { text-align: left; }
#overview td a { color: inherit; text-decoration: none; display: block; }
.all { background: #b9e4c0; }
.some { background: #fbe9a0; }
.none { background: #f5b8b8; }
.time { background: #d7c0ee; }
.no-output { background: #d6d6d6; }
.test-error { background: #ffab40; font-weight: bold; }
.no-program { background: #e8e8e8; color: #666; }
.not-graded { background: #fde2c8; }
.legend span { display: inline-block; padding: 0.1em 0.5em; margin: 0.1em; border: 1px solid #bbb; }
.incomplete { font-weight: normal; font-size: 0.8em; color: #a04000; }
.correct { color: #17702f; }
.wrong { color: #b00020; }
.jury { color: #a04000; font-weight: bold; }
.short { background: #fbeaea; }
.over { color: #b00020; font-weight: bold; }
section.contestant { border-top: 2px solid #ccc; margin-top: 1em; }
table.tests th[scope=row] { text-align: left; vertical-align: top; background: #f6f6f6; }
@media print {
  body { margin: 0; font-size: 10pt; }
  a { color: inherit; text-decoration: none; }
  .screen-only, #standings th::after { display: none; }
  #standings th { cursor: auto; }
  section.contestant { break-before: page; border-top: none; margin-top: 0; }
  #overview, #standings { font-size: 8pt; }
  table, tr { break-inside: avoid; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

// Sorts the standings by the clicked column; a second click on it reverses the order. Ties
// keep the ranked order, and a task that was not graded sorts below every score.
constexpr const char* kScript = R"(
(function () {
  var table = document.getElementById('standings');
  var body = table.tBodies[0];
  var headers = table.tHead.rows[0].cells;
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
      var rows = Array.prototype.slice.call(body.rows);
      rows.sort(function (a, b) {
        var x = key(a, column, numeric);
        var y = key(b, column, numeric);
        var order = numeric ? (x < y ? -1 : x > y ? 1 : 0) : x.localeCompare(y);
        if (descending) order = -order;
        return order || a.getAttribute('data-rank') - b.getAttribute('data-rank');
      });
      rows.forEach(function (row) { body.appendChild(row); });
      Array.prototype.forEach.call(headers, function (other) {
        other.removeAttribute('aria-sort');
      });
      header.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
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

  std::string Build() {
    const std::string heading =
        standings_.title.empty() ? "Standings" : Html(standings_.title) + ": standings";
    html_ = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
            heading + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" + heading +
            "</h1>\n";
    Summary();
    Attention();
    StandingsTable();
    Overview();
    for (std::size_t rank = 0; rank < ranking_.order.size(); ++rank) Contestant(rank);
    html_ += "<script>";
    html_ += kScript;
    html_ += "</script>\n</body>\n</html>\n";
    return std::move(html_);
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

  std::string Where(const JuryProblem& problem) {
    const std::size_t rank = rank_of_[problem.contestant];
    std::string text = Html(standings_.contestants[problem.contestant].name) + " " +
                       Html(standings_.tasks[problem.task].name);
    std::string anchor = TaskAnchor(rank, problem.task);
    if (problem.test > 0) {
      text += " test " + std::to_string(problem.test);
      anchor = TestAnchor(rank, problem.task, problem.test);
    }
    return "<a href=\"#" + anchor + "\">" + text + "</a>";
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
                   HtmlReason(standings_, problem->text) + "</span></li>\n";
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
      } else {
        html_ += "<br>";
        for (std::size_t i = 0; i < members.size(); ++i) {
          html_ += (i == 0 ? "" : ", ") + Where(*members[i]);
        }
      }
      html_ += "</li>\n";
    }
    html_ += "</ul>\n</section>\n";
  }

  std::string TaskTitle(const TaskEntry& task) {
    return "at most " + std::to_string(task.MaxTotal()) + " points, time limit " +
           Seconds(task.TimeLimitSeconds());
  }

  void StandingsTable() {
    html_ +=
        "<h2>Standings</h2>\n<p class=\"screen-only\">Click a column heading to sort by it.</p>\n";
    html_ += "<table id=\"standings\">\n<thead><tr>";
    html_ += "<th class=\"number\" data-type=\"number\" data-first=\"ascending\">Place</th>";
    html_ += "<th data-type=\"text\" data-first=\"ascending\">Contestant</th>";
    for (const TaskEntry& task : standings_.tasks) {
      html_ += "<th class=\"number\" data-type=\"number\" data-first=\"descending\" title=\"" +
               TaskTitle(task) + "\">" + Html(task.name) + "</th>";
    }
    html_ += "<th class=\"number\" data-type=\"number\" data-first=\"descending\">Total</th>";
    html_ += "</tr></thead>\n<tbody>\n";
    for (std::size_t rank = 0; rank < ranking_.order.size(); ++rank) {
      const std::size_t index = ranking_.order[rank];
      const ContestantResults& contestant = standings_.contestants[index];
      const std::string place = std::to_string(ranking_.places[index]);
      html_ += "<tr data-rank=\"" + std::to_string(rank) + "\">";
      html_ += "<td class=\"number\" data-value=\"" + place + "\">" + place + "</td>";
      html_ += "<td data-value=\"" + Html(contestant.name) + "\"><a href=\"#" +
               ContestantAnchor(rank) + "\">" + Html(contestant.name) + "</a></td>";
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
    html_ += "</tbody>\n</table>\n";
  }

  // A row per contestant, a cell per task and test coloured by what happened there.
  void Overview() {
    html_ += "<h2>Every test</h2>\n<p class=\"legend\">";
    for (TestOutcome outcome : kAllOutcomes) {
      const OutcomeLook look = LookOf(outcome);
      html_ += std::string("<span class=\"") + look.css + "\">" + look.label + "</span>";
    }
    html_ += "<span class=\"not-graded\">not graded</span></p>\n";
    html_ += "<table id=\"overview\">\n<thead><tr><th rowspan=\"2\" class=\"name\">Contestant</th>";
    for (const TaskEntry& task : standings_.tasks) {
      html_ += "<th colspan=\"" + std::to_string(std::max(task.tests, 1)) + "\" title=\"" +
               TaskTitle(task) + "\">" + Html(task.name) + " <small>(" +
               Seconds(task.TimeLimitSeconds()) + ")</small></th>";
    }
    html_ += "</tr>\n<tr>";
    for (const TaskEntry& task : standings_.tasks) {
      for (int t = 1; t <= std::max(task.tests, 1); ++t) {
        html_ += "<th>" + (task.tests >= 1 ? std::to_string(t) : std::string()) + "</th>";
      }
    }
    html_ += "</tr></thead>\n<tbody>\n";
    for (std::size_t rank = 0; rank < ranking_.order.size(); ++rank) {
      const ContestantResults& contestant = standings_.contestants[ranking_.order[rank]];
      html_ += "<tr><th class=\"name\"><a href=\"#" + ContestantAnchor(rank) + "\">" +
               Html(contestant.name) + "</a></th>";
      for (std::size_t task_index = 0; task_index < standings_.tasks.size(); ++task_index) {
        OverviewCells(rank, task_index, contestant.results[task_index],
                      RanOn(contestant, task_index));
      }
      html_ += "</tr>\n";
    }
    html_ += "</tbody>\n</table>\n";
  }

  // ", ran on HOST" when a spread run's host ran the task's tests; empty otherwise.
  static std::string RanOn(const ContestantResults& contestant, std::size_t task_index) {
    if (task_index >= contestant.ran_on.size() || contestant.ran_on[task_index].empty()) return "";
    return ", ran on " + Html(contestant.ran_on[task_index]);
  }

  void OverviewCells(std::size_t rank, std::size_t task_index, const TaskResult& result,
                     const std::string& ran_on) {
    const TaskEntry& task = standings_.tasks[task_index];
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
      const TestOutcome outcome = OutcomeOf(sheet, t);
      int points = 0;
      for (int q = 1; q <= sheet.questions; ++q) points += EarnedPoints(task, sheet, q, t);
      const OutcomeLook look = LookOf(outcome);
      html_ += std::string("<td class=\"") + look.css + "\" title=\"test " + std::to_string(t) +
               ": " + look.label + ran_on + "\"><a href=\"#" + TestAnchor(rank, task_index, t) +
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
        "<table class=\"tests\"><thead><tr><th>Task</th><th>Test</th><th>Run time</th>"
        "<th>Question</th><th>Points</th><th>Message</th></tr></thead><tbody>\n";
    for (std::size_t task_index = 0; task_index < standings_.tasks.size(); ++task_index) {
      TaskRows(rank, task_index, contestant.results[task_index],
               task_index < contestant.ran_on.size() ? contestant.ran_on[task_index] : "");
    }
    html_ += "</tbody></table>\n</section>\n";
  }

  void TaskRows(std::size_t rank, std::size_t task_index, const TaskResult& result,
                const std::string& host) {
    const TaskEntry& task = standings_.tasks[task_index];
    const std::string limit = "time limit " + Seconds(task.TimeLimitSeconds());
    const std::string id = " id=\"" + TaskAnchor(rank, task_index) + "\"";
    if (!result.sheet) {
      html_ += "<tr" + id + "><th scope=\"row\">" + Html(task.name) + "<br><small>" + limit +
               "</small></th><td colspan=\"5\" class=\"not-graded\">not graded: <span "
               "class=\"reason\">" +
               HtmlReason(standings_, result.not_graded) + "</span></td></tr>\n";
      return;
    }
    const GradeSheet& sheet = *result.sheet;
    // The task's anchor is on its heading cell, so the first row can hold its first test's.
    const std::string task_cell = "<th scope=\"row\"" + id + " rowspan=\"" +
                                  std::to_string(std::max(sheet.tests * sheet.questions, 1)) +
                                  "\">" + Html(task.name) + "<br>" + std::to_string(result.points) +
                                  " of " + std::to_string(task.MaxTotal()) + "<br><small>" + limit +
                                  "</small></th>";
    if (sheet.tests * sheet.questions == 0) {
      html_ += "<tr>" + task_cell + "<td colspan=\"5\">no tests</td></tr>\n";
      return;
    }
    const double limit_seconds = task.TimeLimitSeconds();
    for (int t = 1; t <= sheet.tests; ++t) {
      for (int q = 1; q <= sheet.questions; ++q) {
        std::string row_id;
        if (q == 1) row_id = " id=\"" + TestAnchor(rank, task_index, t) + "\"";
        html_ += "<tr" + row_id + ">";
        if (t == 1 && q == 1) html_ += task_cell;
        if (q == 1) {
          const std::string span = std::to_string(sheet.questions);
          const double seconds = TimeTextSeconds(sheet.times[t]);
          const bool over = seconds > limit_seconds;
          html_ += "<td class=\"number\" rowspan=\"" + span + "\">" + std::to_string(t) + "</td>";
          html_ += "<td class=\"number" + std::string(over ? " over" : "") + "\" rowspan=\"" +
                   span + "\" title=\"" + Html(sheet.times[t]) + "\">" + ShownTime(sheet.times[t]) +
                   (over ? "<br>over the limit" : "") +
                   (host.empty() ? "" : "<br><small>on " + Html(host) + "</small>") + "</td>";
        }
        const int points = EarnedPoints(task, sheet, q, t);
        const int max = task.max_points[q][t];
        const std::string& message = sheet.messages[q][t];
        html_ += "<td class=\"number\">" + std::to_string(q) + "</td>";
        html_ += std::string("<td class=\"number") + (points < max ? " short" : "") + "\">" +
                 std::to_string(points) + " / " + std::to_string(max) + "</td>";
        html_ += std::string("<td class=\"message ") + MessageClass(message) + "\">" +
                 HtmlMessage(message) + "</td></tr>\n";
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

std::string StandingsHtml(const Standings& standings) {
  return Page(standings).Build();
}

}  // namespace contest
