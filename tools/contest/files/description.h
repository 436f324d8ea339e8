// The contest description as the checkers see it: verseny.dat read by the harness's own reader,
// so that every value and every error is the one a checker meets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testlib/contest_description.h"
#include "testlib/real6.h"
#include "testlib/results.h"

namespace contest {

// One task. Entries whose names are equal without regard to case describe the same task; a
// checker applies each of them in turn, so the later ones win and the matrix is overlaid, until
// an entry spells the name with a small letter: later entries must then match that spelling
// exactly, which no upper-cased name does, so the checker skips them.
struct TaskEntry {
  std::string name;  // the name line as the last such entry spells it: the stem of its files
  std::string key;   // the name upper-cased, as a checker compares it
  testlib::Real6 time_limit;
  int tests = 0;
  int questions = 0;
  std::int16_t max_points[testlib::kMaxQuestions + 1][testlib::kMaxTests + 1] = {};
  std::vector<int> entry_numbers;          // 1-based positions in verseny.dat
  std::vector<int> skipped_entry_numbers;  // of this task's name, never applied

  double TimeLimitSeconds() const;
  int MaxTotal() const;  // the maximum points summed over the questions and tests in force
};

struct ContestDescription {
  std::string directory;         // ends with '/', so file names are appended directly
  int entry_count = 0;           // the entries read whole
  std::vector<TaskEntry> tasks;  // in the order of their first entry
  // Where a checker reading the same file would end its run, or find no file.
  std::optional<testlib::DescriptionFailure> error;

  const TaskEntry* Find(std::string_view name) const;  // by name, without regard to case
};

// Reads `directory`/verseny.dat. Must not run while another thread uses the text reader: its
// pending I/O error is one for the whole process.
ContestDescription ReadContestDescription(const std::string& directory);

// The name of test `test`'s file of `stem` (".be", ".ki", ".st"): the task's name, the stem and
// the test character.
std::string TestFileName(const TaskEntry& task, std::string_view stem, int test);

}  // namespace contest
