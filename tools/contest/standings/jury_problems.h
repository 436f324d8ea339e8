// What in the results needs the jury rather than the contestant: tests that met a missing jury
// or runner file ("TEST ERROR" messages), runs the runner could not make (their time record's
// status says so), tasks that were not graded, and contestants' programs that did not compile
// or are missing. Both the end of `contest grade` and the top of the page list them.
#pragma once

#include <string>
#include <vector>

#include "tools/contest/standings/standings.h"

namespace contest {

struct JuryProblem {
  enum class Kind { kTestError, kRunnerFailure, kNotGraded, kCompileError, kMissingProgram };
  Kind kind = Kind::kTestError;
  // The message as the checker wrote it, the reason it was not graded, or the compile log.
  std::string text;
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

// "TEST ERROR"s first, one group per message in the order they are first met, then runs the
// runner could not make, tasks not graded, programs that did not compile and missing programs.
// Points into `problems`.
std::vector<JuryProblemGroup> GroupJuryProblems(const std::vector<JuryProblem>& problems);

// The problems grouped by kind and text, each group with its count and first examples; an
// empty string when there are none. Lines end with LF, for a terminal.
// Whether a kind is counted in tests (else in tasks), and its words for a heading.
bool TestKind(JuryProblem::Kind kind);
std::string JuryProblemHeading(JuryProblem::Kind kind);

std::string JuryProblemSummary(const Standings& standings,
                               const std::vector<JuryProblem>& problems);

}  // namespace contest
