/*
 * Gathers the tests of many contestant runs into counts by kind of ending and puts them into one
 * closing line. Add files each test under the key from KindPlace, and the sorted map then gives
 * Line its order without a separate sort. Add may be called any number of times, in any order,
 * before Line.
 */
#include "tools/contest/runner/run_summary.h"

#include <cstdio>

#include "tools/contest/runner/time_record.h"

namespace contest {

namespace {

// Where a run's end comes among the kinds, and after which others of its kind.
std::pair<int, std::int32_t> KindPlace(const TaskEntry& task, const TestRun& test) {
  const std::int32_t status = test.status;
  // A normal status still counts as over the time limit once the ticks reach TicksOverLimit, that
  // value included.
  if (status == kStatusNormal) return {test.ticks >= TicksOverLimit(task) ? 1 : 0, 0};
  if (status == kStatusMemoryLimit) return {2, 0};
  if (status == kStatusOutputLimit) return {3, 0};
  // Statuses fall as exit codes rise, so negating them puts exit code 1 before exit code 3.
  // Signals are ordered the same way.
  if (status <= ExitCodeStatus(1) && status >= ExitCodeStatus(255)) return {4, -status};
  if (status <= SignalStatus(1) && status >= SignalStatus(64)) return {5, -status};
  if (status == kStatusSandboxFailure) return {6, 0};
  return {7, -status};
}

std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void RunSummary::Add(const TaskEntry& task, const ContestantRun& run) {
  if (!run.not_run.empty()) ++missing_;
  kept_ += run.kept;
  for (const TestRun& test : run.tests) {
    ++tests_;
    auto [kind, added] = kinds_.try_emplace(KindPlace(task, test));
    // The words come from the first test of a kind, so tests that share a key must also share
    // their text.
    if (added) kind->second.first = RunText(test.ticks, test.status, task);
    ++kind->second.second;
  }
}

std::string RunSummary::Line(double seconds) const {
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", seconds);
  std::string line = "Ran " + Counted(tests_, "test", "tests") + " in " + time;
  // The colon comes before the first kind only; with no tests neither it nor a comma appears.
  const char* between = ": ";
  for (const auto& [place, kind] : kinds_) {
    line += between + std::to_string(kind.second) + " " + kind.first;
    between = ", ";
  }
  if (kept_ > 0) line += "; " + Counted(kept_, "test", "tests") + " up to date, not run again";
  if (missing_ > 0) line += "; " + Counted(missing_, "program", "programs") + " missing";
  return line + ".";
}

}  // namespace contest
