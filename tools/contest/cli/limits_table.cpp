#include "tools/contest/cli/limits_table.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/contest/runner/run_limits.h"

namespace contest {

namespace {

// Bytes in the largest unit that holds them whole: "256 MiB", "1 GiB", "65536 B".
std::string SizeText(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB"};
  int unit = 0;
  while (unit < 3 && bytes >= 1024 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  return std::to_string(bytes) + " " + kUnits[unit];
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

// A limit as a run of the task is held to it: the CPU time and the wall clock in seconds, as
// the margin and the factor make them; sizes and counts as run.conf sets them.
std::string LimitText(const LimitRow& row, const RunLimits& limits, const SandboxLimits& held) {
  switch (row.reading) {
    case Reading::kSize:
      return SizeText(limits[row.limit]);
    case Reading::kCount:
      return std::to_string(limits[row.limit]);
    case Reading::kSeconds:
      return SecondsText(static_cast<double>(held[row.limit]));
    case Reading::kFactor:
      return SecondsText(static_cast<double>(held[row.limit]) / 1000);
  }
  return {};
}

std::string Capitalised(std::string_view name) {
  std::string text(name);
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() -= 'a' - 'A';
  return text;
}

}  // namespace

std::string LimitsTable(const ContestDescription& contest, const RunConfig& config) {
  if (contest.tasks.empty()) return {};
  std::vector<std::vector<std::string>> rows(1, {"Task"});
  for (const LimitRow& row : LimitRows()) {
    if (!row.key.empty()) rows.front().push_back(Capitalised(row.name));
  }
  rows.front().push_back("I/O");
  for (const TaskEntry& task : contest.tasks) {
    const RunLimits& limits = config.LimitsOf(task.key);
    const SandboxLimits held = ProgramLimits(limits, task.TimeLimitSeconds());
    std::vector<std::string>& cells = rows.emplace_back(1, task.name);
    for (const LimitRow& row : LimitRows()) {
      if (!row.key.empty()) cells.push_back(LimitText(row, limits, held));
    }
    cells.push_back(config.IoOf(task.key) == IoMode::kFiles ? "files" : "stdin");
  }
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const std::vector<std::string>& cells : rows) {
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
  }
  std::string table;
  for (const std::vector<std::string>& cells : rows) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      line += cells[i];
      if (i + 1 < cells.size()) line.append(widths[i] - cells[i].size() + 2, ' ');
    }
    table += line + "\n";
  }
  return table;
}

}  // namespace contest
