/*
 * Ranks the contestants and writes the two CSV files from that ranking. Rank adds up each
 * contestant's graded tasks and yields indexes into the contestants, which stay in their own
 * order; both writers walk those indexes. The per-test file joins the grade sheet with the
 * collected run details, which may be absent, so the lookups here answer with null or an empty
 * name instead of failing. Results, details and checkers are all matched to the tasks by position.
 */
#include "tools/contest/standings/standings.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>

#include "tools/contest/grading/scoring.h"
#include "tools/contest/standings/code_page.h"
#include "tools/contest/standings/test_outcome.h"

namespace contest {

namespace {

// A text cell: one that a spreadsheet would take for a formula (it begins with '=', '+', '-',
// '@', a tab or a carriage return) gets a leading apostrophe, so it shows as the text it is;
// then quoted where it holds a comma, a quote or a line end. Numbers the tool formats itself
// are not text cells and are written as they are.
std::string CsvText(const std::string& text) {
  // The apostrophe goes in before the quoting, so that it lands inside the quotes: =1,2 becomes
  // "'=1,2". A quote within the cell is doubled.
  std::string cell = text;
  if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos) {
    cell.insert(0, 1, '\'');
  }
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

// The rows of one task in the per-test file, after the contestant's and the task's cells.
void TaskTestRows(const Standings& standings, const ContestantResults& contestant,
                  std::size_t task_index, const std::string& lead, std::string& csv) {
  const TaskEntry& task = standings.tasks[task_index];
  const TaskResult& result = contestant.results[task_index];
  if (!result.sheet) {
    // The cells must add up to the header's eleven: two in `lead`, four empty ones up to the
    // maximum, the verdict, the reason in the message's place, and three empty measurements.
    csv += lead + ",,,,,not graded," + CsvText(SanitizedUtf8(result.not_graded)) + ",,,\r\n";
    return;
  }
  const GradeSheet& sheet = *result.sheet;
  for (int t = 1; t <= sheet.tests; ++t) {
    const TestDetails* details = contestant.Details(task_index, t);
    const std::optional<RunRecord> none;
    const std::optional<RunRecord>& run = details != nullptr ? details->run : none;
    const TestOutcome outcome = OutcomeOf(sheet, t, run, !result.compile_log.empty());
    // Only these outcomes give each question its own verdict; with another, such as a crash, all
    // questions of the test carry the outcome's word.
    const bool judged = outcome == TestOutcome::kAllCorrect ||
                        outcome == TestOutcome::kSomeCorrect ||
                        outcome == TestOutcome::kNoneCorrect;
    // Two commas make three empty cells, so a row without a run record keeps its columns.
    const std::string measured =
        run ? Number(run->cpu_ms) + "," + Number(run->wall_ms) + "," + Number(run->peak_memory_kib)
            : ",,";
    for (int q = 1; q <= sheet.questions; ++q) {
      const std::string verdict = judged ? (sheet.points[q][t] > 0 ? "correct" : "wrong")
                                         : std::string(NamesOf(outcome).word);
      csv += lead + "," + Number(t) + "," + Number(q) + "," +
             Number(EarnedPoints(task, sheet, q, t)) + "," + Number(task.max_points[q][t]) + "," +
             verdict + "," + CsvText(MessageToUtf8(sheet.messages[q][t])) + "," + measured + "\r\n";
    }
  }
}

}  // namespace

const TestDetails* ContestantResults::Details(std::size_t task, int test) const {
  // Tasks count from 0 but tests from 1. Test 0 must be refused before the subtraction below,
  // which would wrap round to a huge index.
  if (task >= details.size() || test < 1 || static_cast<std::size_t>(test) > details[task].size()) {
    return nullptr;
  }
  return &details[task][static_cast<std::size_t>(test) - 1];
}

// The view points into `checkers` and is valid only while that list is unchanged.
std::string_view Standings::CheckerOf(std::size_t task) const {
  return task < checkers.size() ? std::string_view(checkers[task]) : std::string_view();
}

int ContestantResults::Total() const {
  int total = 0;
  for (const TaskResult& result : results) {
    if (result.sheet) total += result.points;
  }
  return total;
}

bool ContestantResults::Complete() const {
  // Also true for a contestant with no results at all.
  return std::all_of(results.begin(), results.end(),
                     [](const TaskResult& result) { return result.sheet.has_value(); });
}

std::vector<std::string> ContestantNames(const std::vector<std::string>& work_dirs) {
  std::vector<std::string> names;
  std::map<std::string, int> uses;
  for (const std::string& dir : work_dirs) {
    // Made absolute so that "." gets a real name. A path given as work/anna/ keeps its final slash
    // and so has an empty filename; the parent path's is then "anna".
    std::filesystem::path path = std::filesystem::absolute(dir).lexically_normal();
    std::string name = path.filename().string();
    if (name.empty()) name = path.parent_path().filename().string();
    names.push_back(name);
    ++uses[name];
  }
  // Needs the finished counts, hence a second pass: a/anna, b/anna and c/bela give "a/anna",
  // "b/anna" and "bela".
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (uses[names[i]] > 1) names[i] = work_dirs[i];
  }
  return names;
}

std::string StandingsCsv(const Standings& standings) {
  std::string csv = "place,contestant";
  for (const TaskEntry& task : standings.tasks) csv.append(",").append(CsvText(task.name));
  csv += ",total,incomplete\r\n";
  const Ranking ranking = Rank(standings);
  for (std::size_t index : ranking.order) {
    const ContestantResults& contestant = standings.contestants[index];
    csv.append(Number(ranking.places[index])).append(",").append(CsvText(contestant.name));
    for (const TaskResult& result : contestant.results) {
      csv.append(",").append(result.sheet ? Number(result.points) : "not graded");
    }
    csv.append(",").append(Number(ranking.totals[index]));
    csv.append(contestant.Complete() ? ",no" : ",yes").append("\r\n");
  }
  return csv;
}

std::string TestsCsv(const Standings& standings) {
  std::string csv =
      "contestant,task,test,question,points,max,verdict,message,cpu ms,wall ms,memory KiB\r\n";
  // The loop binds to a member of the temporary Ranking, which keeps the whole of it alive until
  // the loop ends.
  for (std::size_t index : Rank(standings).order) {
    const ContestantResults& contestant = standings.contestants[index];
    for (std::size_t task = 0; task < standings.tasks.size(); ++task) {
      TaskTestRows(standings, contestant, task,
                   CsvText(contestant.name) + "," + CsvText(standings.tasks[task].name), csv);
    }
  }
  return csv;
}

Ranking Rank(const Standings& standings) {
  Ranking ranking;
  const std::size_t count = standings.contestants.size();
  ranking.order.resize(count);
  std::iota(ranking.order.begin(), ranking.order.end(), 0);
  for (const ContestantResults& contestant : standings.contestants) {
    ranking.totals.push_back(contestant.Total());
  }
  // The comparison reads the totals, so they must be complete by now. Contestants equal in both
  // total and name keep their input order.
  std::stable_sort(ranking.order.begin(), ranking.order.end(), [&](std::size_t a, std::size_t b) {
    if (ranking.totals[a] != ranking.totals[b]) return ranking.totals[a] > ranking.totals[b];
    return standings.contestants[a].name < standings.contestants[b].name;
  });
  ranking.places.resize(count);
  // Goes from the best down, so a tied contestant can copy the place just given to the one before:
  // totals 7, 5, 5, 3 give places 1, 2, 2, 4.
  for (std::size_t rank = 0; rank < count; ++rank) {
    const std::size_t index = ranking.order[rank];
    const bool tied = rank > 0 && ranking.totals[ranking.order[rank - 1]] == ranking.totals[index];
    ranking.places[index] =
        tied ? ranking.places[ranking.order[rank - 1]] : static_cast<int>(rank) + 1;
  }
  return ranking;
}

}  // namespace contest
