// The line that ends contest run: how many tests ran, how they ended by kind, how long the
// whole run took, and how many programs were missing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "tools/contest/runner/contestant_run.h"

namespace contest {

class RunSummary {
 public:
  void Add(const TaskEntry& task, const ContestantRun& run);

  // "Ran 12 tests in 3.4 s: 8 normal exit, 2 time limit, 1 exit code 3, 1 signal 11
  // (Segmentation fault); 2 tests up to date, not run again; 1 program missing." Kinds come in the
  // order of the status table: normal exit, time limit, memory limit, output limit, exit codes,
  // signals, sandbox failure.
  std::string Line(double seconds) const;

 private:
  int tests_ = 0;
  int missing_ = 0;
  int kept_ = 0;
  // By the kind's place in the order: its words and its count.
  std::map<std::pair<int, std::int32_t>, std::pair<std::string, int>> kinds_;
};

}  // namespace contest
