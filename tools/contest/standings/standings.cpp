#include "tools/contest/standings/standings.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>

namespace contest {

namespace {

// A text cell: one that a spreadsheet would take for a formula (it begins with '=', '+', '-',
// '@', a tab or a carriage return) gets a leading apostrophe, so it shows as the text it is;
// then quoted where it holds a comma, a quote or a line end. Numbers the tool formats itself
// are not text cells and are written as they are.
std::string CsvText(const std::string& text) {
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

}  // namespace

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

std::vector<std::string> ContestantNames(const std::vector<std::string>& work_dirs) {
  std::vector<std::string> names;
  std::map<std::string, int> uses;
  for (const std::string& dir : work_dirs) {
    std::filesystem::path path = std::filesystem::absolute(dir).lexically_normal();
    std::string name = path.filename().string();
    if (name.empty()) name = path.parent_path().filename().string();
    names.push_back(name);
    ++uses[name];
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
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
      csv.append(",").append(result.sheet ? std::to_string(result.points) : "not graded");
    }
    csv.append(",").append(std::to_string(ranking.totals[index])).append("\r\n");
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
  std::stable_sort(ranking.order.begin(), ranking.order.end(), [&](std::size_t a, std::size_t b) {
    if (ranking.totals[a] != ranking.totals[b]) return ranking.totals[a] > ranking.totals[b];
    return standings.contestants[a].name < standings.contestants[b].name;
  });
  ranking.places.resize(count);
  for (std::size_t rank = 0; rank < count; ++rank) {
    const std::size_t index = ranking.order[rank];
    const bool tied = rank > 0 && ranking.totals[ranking.order[rank - 1]] == ranking.totals[index];
    ranking.places[index] =
        tied ? ranking.places[ranking.order[rank - 1]] : static_cast<int>(rank) + 1;
  }
  return ranking;
}

}  // namespace contest
