// The whole result as one JSON document, for the tools a jury already has: the contest, its
// tasks, and every contestant's every test with its run and its grade. docs/results-json.md
// describes it and docs/results.schema.json is its schema.
#include <nlohmann/json.hpp>

#include "tools/contest/grading/scoring.h"
#include "tools/contest/standings/code_page.h"
#include "tools/contest/standings/message_meanings.h"
#include "tools/contest/standings/standings.h"
#include "tools/contest/standings/test_outcome.h"

namespace contest {

namespace {

using Json = nlohmann::ordered_json;

// Texts from the file system and the checkers, as valid UTF-8.
Json Text(std::string_view bytes) {
  // The JSON library's dump throws on a string that is not valid UTF-8, so one bad byte in a
  // folder's name or a compile log would otherwise lose the whole document.
  return SanitizedUtf8(bytes);
}
// An absent value keeps its key, with null. The caller's `value` is evaluated even when `present`
// is false, so it must be valid then too.
Json OrNull(bool present, Json value) {
  return present ? std::move(value) : Json(nullptr);
}

Json TaskJson(const Standings& standings, std::size_t index) {
  const TaskEntry& task = standings.tasks[index];
  Json max_points = Json::array();
  // Questions and tests count from 1 in max_points, but the JSON arrays from 0: the maximum of
  // question 2, test 1 is at [1][0] of the output.
  for (int q = 1; q <= task.questions; ++q) {
    Json row = Json::array();
    for (int t = 1; t <= task.tests; ++t) row.push_back(task.max_points[q][t]);
    max_points.push_back(std::move(row));
  }
  const std::string_view checker = standings.CheckerOf(index);
  return {{"name", Text(task.name)},
          {"checker", OrNull(!checker.empty(), std::string(checker))},
          {"time_limit_seconds", task.TimeLimitSeconds()},
          {"tests", task.tests},
          {"questions", task.questions},
          {"max_points", std::move(max_points)},
          {"max_total", task.MaxTotal()}};
}

Json RunJson(const RunRecord& run) {
  // Of exit_code and signal exactly one is null: a run killed by signal 11 has exit_code null and
  // signal 11, one that exited with 0 has exit_code 0 and signal null.
  return {{"cpu_ms", run.cpu_ms},
          {"wall_ms", run.wall_ms},
          {"peak_memory_kib", run.peak_memory_kib},
          {"exit_code", OrNull(!run.signalled, run.exit_code)},
          {"signal", OrNull(run.signalled, run.signal)},
          {"limit", std::string(LimitWord(run.limit))}};
}

Json QuestionJson(const Standings& standings, std::size_t task_index, const GradeSheet& sheet,
                  int q, int t) {
  const TaskEntry& task = standings.tasks[task_index];
  const std::string& message = sheet.messages[q][t];
  std::optional<FoundMeaning> meaning = MeaningOf(message, standings.CheckerOf(task_index));
  // The inner test of `meaning` is needed because OrNull's argument is evaluated also when nothing
  // was found, and an empty optional must not be dereferenced.
  return {{"question", q},
          {"points", EarnedPoints(task, sheet, q, t)},
          {"max_points", task.max_points[q][t]},
          {"correct", sheet.points[q][t] > 0},
          {"message", MessageToUtf8(message)},
          {"meaning", OrNull(meaning.has_value(), meaning ? meaning->row->meaning : "")}};
}

// Needs a graded task, as the sheet is dereferenced unchecked, and `t` from 1 to the sheet's
// number of tests; ContestantTaskJson's loop keeps to both.
Json TestJson(const Standings& standings, const ContestantResults& contestant,
              std::size_t task_index, int t) {
  const TaskResult& result = contestant.results[task_index];
  const GradeSheet& sheet = *result.sheet;
  const TestDetails* details = contestant.Details(task_index, t);
  // `none` is a named local so that both arms are lvalues of one type: `run` then refers to the
  // record or to `none` without a copy, and stays valid until the return.
  const std::optional<RunRecord> none;
  const std::optional<RunRecord>& run = details != nullptr ? details->run : none;
  Json questions = Json::array();
  int points = 0;
  for (int q = 1; q <= sheet.questions; ++q) {
    questions.push_back(QuestionJson(standings, task_index, sheet, q, t));
    points += EarnedPoints(standings.tasks[task_index], sheet, q, t);
  }
  return {
      {"test", t},
      {"outcome", std::string(NamesOf(OutcomeOf(sheet, t, run, !result.compile_log.empty())).word)},
      {"points", points},
      {"time_text", sheet.times[t]},
      {"seconds", TimeTextSeconds(sheet.times[t])},
      {"run", run ? RunJson(*run) : Json(nullptr)},
      {"questions", std::move(questions)}};
}

Json ContestantTaskJson(const Standings& standings, const ContestantResults& contestant,
                        std::size_t task_index) {
  const TaskResult& result = contestant.results[task_index];
  Json tests = Json::array();
  // A task not graded keeps an empty tests array; its points are null rather than 0, and
  // not_graded holds the reason.
  if (result.sheet) {
    for (int t = 1; t <= result.sheet->tests; ++t) {
      tests.push_back(TestJson(standings, contestant, task_index, t));
    }
  }
  return {{"task", Text(standings.tasks[task_index].name)},
          {"graded", result.sheet.has_value()},
          {"points", OrNull(result.sheet.has_value(), result.points)},
          {"not_graded", OrNull(!result.sheet, Text(result.not_graded))},
          {"compile_log", OrNull(!result.compile_log.empty(), Text(result.compile_log))},
          {"tests", std::move(tests)}};
}

// `index` is the contestant's position in standings.contestants, not the rank; places and totals
// are indexed the same way.
Json ContestantJson(const Standings& standings, const Ranking& ranking, std::size_t index) {
  const ContestantResults& contestant = standings.contestants[index];
  Json results = Json::array();
  for (std::size_t task = 0; task < standings.tasks.size(); ++task) {
    results.push_back(ContestantTaskJson(standings, contestant, task));
  }
  return {{"name", Text(contestant.name)},
          {"place", ranking.places[index]},
          {"total", ranking.totals[index]},
          {"complete", contestant.Complete()},
          {"tasks", std::move(results)}};
}

// `value` dumped as an element of the document's contestants, two levels deep. A JSON text
// holds no line end but between its values, so every line is indented alike.
void AppendAtDepthTwo(const Json& value, std::string& text) {
  // The dump has no line end before its first line or after its last, so the first indent is added
  // apart and the caller adds what follows. A key one space deep in the dump ends up three deep.
  const std::string dumped = value.dump(1);
  text += "  ";
  for (char byte : dumped) {
    text += byte;
    if (byte == '\n') text += "  ";
  }
}

}  // namespace

// The contestants last, each made and dumped in turn into the place of an empty array: the
// document as one dump lays it out, but a large contest's values are never all held at once.
std::string ResultsJson(const Standings& standings) {
  const Ranking ranking = Rank(standings);
  Json tasks = Json::array();
  int max_total = 0;
  for (std::size_t task = 0; task < standings.tasks.size(); ++task) {
    tasks.push_back(TaskJson(standings, task));
    max_total += standings.tasks[task].MaxTotal();
  }
  // The contestants must stay the last key, with an empty array, because the dumped text is cut
  // open at its end below.
  const Json document = {{"format", "contest results 1"},
                         {"title", OrNull(!standings.title.empty(), Text(standings.title))},
                         {"contest", Text(standings.shown_contest_dir)},
                         {"made", OrNull(!standings.made.empty(), Text(standings.made))},
                         {"max_total", max_total},
                         {"tasks", std::move(tasks)},
                         {"contestants", Json::array()}};
  std::string text = document.dump(1);
  if (ranking.order.empty()) return text + "\n";
  constexpr std::string_view kEmptyEnd = "[]\n}";
  // The dump ends in "[]", a line end and "}". Dropping those four bytes leaves the contestants'
  // key and its colon, ready for a filled array, whose end and the document's are then written by
  // hand.
  text.resize(text.size() - kEmptyEnd.size());
  text += "[\n";
  for (std::size_t rank = 0; rank < ranking.order.size(); ++rank) {
    if (rank > 0) text += ",\n";
    AppendAtDepthTwo(ContestantJson(standings, ranking, ranking.order[rank]), text);
  }
  return text + "\n ]\n}\n";
}

}  // namespace contest
