/*
 * Turns graded results into a CSV file and a self-contained HTML page. Both start from the same
 * ranking, computed once per output, so they list contestants in the same order with the same
 * totals. The page holds a sortable summary table, then one section of details per contestant,
 * reached by a link from the summary. Every contestant's results must stand in the order of the
 * contest's tasks, one for each, because columns and detail rows are matched by position alone.
 * Text from outside is converted to valid UTF-8 and escaped before it enters the page.
 */
#include "tools/contest/standings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>

#include "tools/contest/code_page.h"
#include "tools/contest/grade_sheet.h"
#include "tools/contest/scoring.h"

namespace contest {

namespace {

// Every contestant's total and place, computed once: best total first, ties by name, so every
// output lists the contestants alike; a place is one more than the number of contestants with a
// higher total, so tied contestants share it.
struct Ranking {
  // The vectors are indexed differently: order maps a rank to a contestant, while totals and
  // places are looked up by that contestant's index, not by rank.
  std::vector<std::size_t> order;  // contestant indexes, best first
  std::vector<int> totals;         // by contestant index
  std::vector<int> places;         // by contestant index
};

Ranking Rank(const Standings& standings) {
  Ranking ranking;
  const std::size_t count = standings.contestants.size();
  ranking.order.resize(count);
  std::iota(ranking.order.begin(), ranking.order.end(), 0);
  for (const ContestantResults& contestant : standings.contestants) {
    ranking.totals.push_back(contestant.Total());
  }
  // Sorts indexes rather than contestants, so the totals gathered above stay valid. Contestants
  // with equal totals and equal names keep their input order.
  std::stable_sort(ranking.order.begin(), ranking.order.end(), [&](std::size_t a, std::size_t b) {
    if (ranking.totals[a] != ranking.totals[b]) return ranking.totals[a] > ranking.totals[b];
    return standings.contestants[a].name < standings.contestants[b].name;
  });
  ranking.places.resize(count);
  for (std::size_t rank = 0; rank < count; ++rank) {
    const std::size_t index = ranking.order[rank];
    // Comparing with the previous rank is enough, since equal totals are adjacent after the sort.
    // Totals 50, 40, 40, 30 get places 1, 2, 2, 4: the tied one copies its neighbour's place, and
    // the next counts from its own rank, 3 + 1.
    const bool tied = rank > 0 && ranking.totals[ranking.order[rank - 1]] == ranking.totals[index];
    ranking.places[index] =
        tied ? ranking.places[ranking.order[rank - 1]] : static_cast<int>(rank) + 1;
  }
  return ranking;
}

// A text cell: one that a spreadsheet would take for a formula (it begins with '=', '+', '-',
// '@', a tab or a carriage return) gets a leading apostrophe, so it shows as the text it is;
// then quoted where it holds a comma, a quote or a line end. Numbers the tool formats itself
// are not text cells and are written as they are.
std::string CsvText(const std::string& text) {
  std::string cell = text;
  // The apostrophe goes in before the quoting decision, so it ends up inside the quotes: =A,1
  // becomes "'=A,1".
  if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos) {
    cell.insert(0, 1, '\'');
  }
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    // A quote inside a quoted cell is doubled, as CSV readers expect; otherwise it would end the
    // cell early.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// For names, titles and paths, which are taken as UTF-8 already. Conversion comes before escaping,
// so the escaper sees only well-formed text.
std::string Html(std::string_view bytes) {
  return HtmlEscaped(SanitizedUtf8(bytes));
}

// For checker messages, whose bytes are in the old code pages rather than UTF-8. Passing them
// through Html instead would turn their accented letters into replacement characters.
std::string HtmlMessage(std::string_view bytes) {
  return HtmlEscaped(MessageToUtf8(bytes));
}

// Picks the CSS class from the start of the raw, unconverted message; the returned names must
// match the rules in kStyle. A message shorter than a prefix simply fails to match, because substr
// stops at the end.
const char* MessageClass(std::string_view message) {
  if (message.substr(0, 6) == "HELYES") return "correct";
  if (message.substr(0, 10) == "TEST ERROR") return "jury";
  if (message.empty()) return "none";
  return "wrong";
}

// A run time for people: seconds, or what a negative value stands for (-1 is left where no
// time record was read; other negative values are the runner's status).
std::string ShownTime(const std::string& text) {
  double seconds = TimeTextSeconds(text);
  char shown[64];
  // This test must precede the one for negatives, or a missing record would show as "status -1".
  // With it, -103 shows as "status -103" and 1.5 as "1.500 s".
  if (seconds == -1) return "none";
  if (seconds < 0) {
    std::snprintf(shown, sizeof shown, "status %.0f", seconds);
  } else {
    std::snprintf(shown, sizeof shown, "%.3f s", seconds);
  }
  return shown;
}

// The class names are those written by the functions below, and the aria-sort selectors follow the
// attribute that kScript sets on the clicked heading. Being a raw string, it passes the
// backslashes of the arrow escapes on to the browser.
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
.not-graded { background: #fde2c8; }
.incomplete { font-weight: normal; font-size: 0.8em; color: #a04000; }
.correct { color: #17702f; }
.wrong { color: #b00020; }
.jury { color: #a04000; font-weight: bold; }
.short { background: #fbeaea; }
section.contestant { border-top: 2px solid #ccc; margin-top: 1em; }
table.tests th[scope=row] { text-align: left; vertical-align: top; background: #f6f6f6; }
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

// One table per contestant: a block of rows per task, a row per test and question.
void AppendContestantDetails(std::string& html, const Standings& standings,
                             const ContestantResults& contestant) {
  html +=
      "<table class=\"tests\"><thead><tr><th>Task</th><th>Test</th><th>Run time</th>"
      "<th>Question</th><th>Points</th><th>Message</th></tr></thead><tbody>\n";
  for (std::size_t task_index = 0; task_index < standings.tasks.size(); ++task_index) {
    const TaskEntry& task = standings.tasks[task_index];
    const TaskResult& result = contestant.results[task_index];
    if (!result.sheet) {
      // One row stands for the whole task: its heading plus a cell across the other five of the
      // six columns.
      html += "<tr><th scope=\"row\">" + Html(task.name) +
              "</th><td colspan=\"5\" class=\"not-graded\">not graded: " + Html(result.not_graded) +
              "</td></tr>\n";
      continue;
    }
    const GradeSheet& sheet = *result.sheet;
    // The task cell spans one row per test and question, so 10 tests with 2 questions give 20. The
    // minimum of 1 serves the "no tests" row, as a rowspan of 0 has a special meaning in HTML.
    const std::string task_cell = "<th scope=\"row\" rowspan=\"" +
                                  std::to_string(std::max(sheet.tests * sheet.questions, 1)) +
                                  "\">" + Html(task.name) + "<br>" + std::to_string(result.points) +
                                  " of " + std::to_string(task.MaxTotal()) + "</th>";
    if (sheet.tests * sheet.questions == 0) {
      html += "<tr>" + task_cell + "<td colspan=\"5\">no tests</td></tr>\n";
      continue;
    }
    for (int t = 1; t <= sheet.tests; ++t) {
      // Tests and questions count from 1, and the sheet is indexed with those same numbers. Cells
      // that span rows may be written only in the first row they cover: the task cell once per
      // task, the test number and time once per test. Repeating them would push the later columns
      // to the right.
      for (int q = 1; q <= sheet.questions; ++q) {
        html += "<tr>";
        if (t == 1 && q == 1) html += task_cell;
        if (q == 1) {
          const std::string span = std::to_string(sheet.questions);
          html += "<td class=\"number\" rowspan=\"" + span + "\">" + std::to_string(t) + "</td>";
          // The title keeps the time text as recorded, so the exact value behind the rounded one
          // can be seen by hovering.
          html += "<td class=\"number\" rowspan=\"" + span + "\" title=\"" + Html(sheet.times[t]) +
                  "\">" + ShownTime(sheet.times[t]) + "</td>";
        }
        // Question comes before test here, as in the max_points and messages indexes, although the
        // loops run over tests first.
        const int points = EarnedPoints(task, sheet, q, t);
        const int max = task.max_points[q][t];
        const std::string& message = sheet.messages[q][t];
        html += "<td class=\"number\">" + std::to_string(q) + "</td>";
        html += std::string("<td class=\"number") + (points < max ? " short" : "") + "\">" +
                std::to_string(points) + " / " + std::to_string(max) + "</td>";
        html += std::string("<td class=\"") + MessageClass(message) + "\">" + HtmlMessage(message) +
                "</td></tr>\n";
      }
    }
  }
  html += "</tbody></table>\n";
}

}  // namespace

// A task without a sheet adds nothing, whatever its points field holds, so a total may be partial;
// Complete tells the two cases apart.
int ContestantResults::Total() const {
  int total = 0;
  for (const TaskResult& result : results) {
    if (result.sheet) total += result.points;
  }
  return total;
}

bool ContestantResults::Complete() const {
  return std::all_of(results.begin(), results.end(),
                     [](const TaskResult& result) { return result.sheet.has_value(); });
}

// Shows each contestant by the last part of the directory, or by the path as given when several
// share that part: a/anna and b/anna keep their full paths, while work/bela becomes bela.
std::vector<std::string> ContestantNames(const std::vector<std::string>& work_dirs) {
  std::vector<std::string> names;
  std::map<std::string, int> uses;
  for (const std::string& dir : work_dirs) {
    std::filesystem::path path = std::filesystem::absolute(dir).lexically_normal();
    std::string name = path.filename().string();
    // A trailing slash survives normalization and leaves the filename empty, so work/anna/ takes
    // its name from the parent path, which is work/anna.
    if (name.empty()) name = path.parent_path().filename().string();
    names.push_back(name);
    ++uses[name];
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Only entry i is replaced, after its short name was looked up, so later entries still find
    // their own counts.
    if (uses[names[i]] > 1) names[i] = work_dirs[i];
  }
  return names;
}

std::string StandingsCsv(const Standings& standings) {
  std::string csv = "contestant";
  for (const TaskEntry& task : standings.tasks) csv.append(",").append(CsvText(task.name));
  csv += ",total\r\n";
  const Ranking ranking = Rank(standings);
  for (std::size_t index : ranking.order) {
    const ContestantResults& contestant = standings.contestants[index];
    csv += CsvText(contestant.name);
    for (const TaskResult& result : contestant.results) {
      // An ungraded task is written in words, not as 0, to stay distinct from a graded result of
      // no points.
      csv.append(",").append(result.sheet ? std::to_string(result.points) : "not graded");
    }
    csv.append(",").append(std::to_string(ranking.totals[index])).append("\r\n");
  }
  return csv;
}

std::string StandingsHtml(const Standings& standings) {
  const Ranking ranking = Rank(standings);
  const std::vector<std::size_t>& order = ranking.order;
  std::size_t not_graded = 0;
  for (const ContestantResults& contestant : standings.contestants) {
    for (const TaskResult& result : contestant.results) not_graded += result.sheet ? 0 : 1;
  }
  // Counts all tasks, including those not graded for some contestant, so everyone is measured
  // against the same maximum.
  int max_total = 0;
  for (const TaskEntry& task : standings.tasks) max_total += task.MaxTotal();

  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>";
  // Already escaped here, since it goes unchanged into both the title and the h1.
  const std::string heading =
      standings.title.empty() ? "Standings" : Html(standings.title) + ": standings";
  html += heading + "</title>\n<style>";
  html += kStyle;
  html += "</style>\n</head>\n<body>\n<h1>" + heading + "</h1>\n";
  html += "<p id=\"summary\">Contest " + Html(standings.contest_dir) + ": " +
          std::to_string(standings.contestants.size()) + " contestants, " +
          std::to_string(standings.tasks.size()) + " tasks, at most " + std::to_string(max_total) +
          " points.";
  if (not_graded > 0) {
    html +=
        " <span class=\"not-graded\">" + std::to_string(not_graded) + " results not graded.</span>";
  }
  html += " Click a column heading to sort by it.</p>\n";

  html += "<table id=\"standings\">\n<thead><tr>";
  // data-type and data-first steer kScript: how to compare the column, and which direction the
  // first click gives. Places start with the lowest, scores with the highest.
  html += "<th class=\"number\" data-type=\"number\" data-first=\"ascending\">Place</th>";
  html += "<th data-type=\"text\" data-first=\"ascending\">Contestant</th>";
  for (const TaskEntry& task : standings.tasks) {
    html += "<th class=\"number\" data-type=\"number\" data-first=\"descending\" title=\"at most " +
            std::to_string(task.MaxTotal()) + " points\">" + Html(task.name) + "</th>";
  }
  html += "<th class=\"number\" data-type=\"number\" data-first=\"descending\">Total</th>";
  html += "</tr></thead>\n<tbody>\n";
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const std::size_t index = order[rank];
    const ContestantResults& contestant = standings.contestants[index];
    // Built from the rank, not the name, so it is unique and needs no escaping. The section loop
    // below must form the same id, or the links lead nowhere.
    const std::string anchor = "contestant-" + std::to_string(rank + 1);
    const std::string place = std::to_string(ranking.places[index]);
    // The script falls back on this rank when two rows compare equal, which restores the original
    // order among them.
    html += "<tr data-rank=\"" + std::to_string(rank) + "\">";
    html += "<td class=\"number\" data-value=\"" + place + "\">" + place + "</td>";
    html += "<td data-value=\"" + Html(contestant.name) + "\"><a href=\"#" + anchor + "\">" +
            Html(contestant.name) + "</a></td>";
    for (const TaskResult& result : contestant.results) {
      if (result.sheet) {
        std::string points = std::to_string(result.points);
        html += "<td class=\"number\" data-value=\"" + points + "\">" + points + "</td>";
      } else {
        // The empty data-value is what the script recognizes as not graded; a 0 here would mix
        // these rows with real zero scores.
        html += "<td class=\"number not-graded\" data-value=\"\" title=\"" +
                Html(result.not_graded) + "\">not graded</td>";
      }
    }
    std::string total = std::to_string(ranking.totals[index]);
    html += "<td class=\"number total\" data-value=\"" + total + "\">" + total;
    if (!contestant.Complete()) html += " <span class=\"incomplete\">(incomplete)</span>";
    html += "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n";

  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const std::size_t index = order[rank];
    const ContestantResults& contestant = standings.contestants[index];
    html += "<section class=\"contestant\" id=\"contestant-" + std::to_string(rank + 1) +
            "\">\n<h2>" + Html(contestant.name) + ": " + std::to_string(ranking.totals[index]) +
            " of " + std::to_string(max_total) + " points, place " +
            std::to_string(ranking.places[index]) + "</h2>\n";
    AppendContestantDetails(html, standings, contestant);
    html += "</section>\n";
  }
  // Comes after the table because the script looks it up as soon as it runs.
  html += "<script>";
  html += kScript;
  html += "</script>\n</body>\n</html>\n";
  return html;
}

}  // namespace contest
