// What in the results needs the jury rather than the contestant: tests that met a missing jury
// or runner file ("TEST ERROR" messages), contestants' programs that are missing, and tasks
// that were not graded. Both the end of `contest grade` and the top of the page list them.
#pragma once

#include <string>
#include <vector>

#include "tools/contest/standings.h"

namespace contest {

struct JuryProblem {
  enum class Kind { kTestError, kNotGraded, kMissingProgram };
  Kind kind = Kind::kTestError;
  std::string text;  // the message as the checker wrote it, or the reason it was not graded
  std::size_t contestant = 0;  // index in Standings::contestants
  std::size_t task = 0;        // index in Standings::tasks
  int test = 0;                // 1-based; 0 for the whole task
};

// In the order of the contestants as given, then tasks, then tests.
std::vector<JuryProblem> FindJuryProblems(const Standings& standings);

struct JuryProblemGroup {
  JuryProblem::Kind kind;
  std::string text;  // the "TEST ERROR" message the group shares; empty for the other kinds
  std::vector<const JuryProblem*> members;
};

// "TEST ERROR"s first, one group per message in the order they are first met, then the tasks
// not graded, then the missing programs. Points into `problems`.
std::vector<JuryProblemGroup> GroupJuryProblems(const std::vector<JuryProblem>& problems);

// The problems grouped by kind and text, each group with its count and first examples; an
// empty string when there are none. Lines end with LF, for a terminal.
std::string JuryProblemSummary(const Standings& standings,
                               const std::vector<JuryProblem>& problems);

}  // namespace contest
