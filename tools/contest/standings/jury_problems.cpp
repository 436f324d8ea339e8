/*
 * Collects what went wrong in a graded contest, groups it and writes it as text for a terminal.
 * FindJuryProblems reads the grade sheets and notes each place as indexes into the standings;
 * GroupJuryProblems gathers pointers to those problems by kind and message; JuryProblemSummary
 * writes a line per group and finds the names again through the indexes. The same standings must
 * therefore serve throughout, and the list of problems must outlive its groups.
 */
#include "tools/contest/standings/jury_problems.h"

#include <map>

#include "testlib/messages.h"
#include "tools/contest/runner/time_record.h"
#include "tools/contest/standings/code_page.h"
#include "tools/contest/standings/test_outcome.h"

namespace contest {

namespace {

constexpr std::size_t kExamples = 3;

std::string Where(const Standings& standings, const JuryProblem& problem) {
  std::string where =
      standings.contestants[problem.contestant].name + " " + standings.tasks[problem.task].name;
  if (problem.test > 0) where += " test " + std::to_string(problem.test);
  return where;
}

}  // namespace

// These two kinds are recorded with a test number; the other three carry test 0, for the whole
// task.
bool TestKind(JuryProblem::Kind kind) {
  return kind == JuryProblem::Kind::kTestError || kind == JuryProblem::Kind::kRunnerFailure;
}

std::string JuryProblemHeading(JuryProblem::Kind kind) {
  switch (kind) {
    case JuryProblem::Kind::kTestError:
      return std::string(testlib::kTestErrorPrefix);
    case JuryProblem::Kind::kRunnerFailure:
      return "the runner could not run the program (sandbox failure)";
    case JuryProblem::Kind::kNotGraded:
      return "not graded";
    case JuryProblem::Kind::kCompileError:
      return "did not compile";
    case JuryProblem::Kind::kMissingProgram:
      return "no contestant's program";
  }
  // Reached only for a value outside the enumeration, since every kind has its case above.
  return {};
}

std::vector<JuryProblem> FindJuryProblems(const Standings& standings) {
  std::vector<JuryProblem> problems;
  for (std::size_t c = 0; c < standings.contestants.size(); ++c) {
    const ContestantResults& contestant = standings.contestants[c];
    for (std::size_t t = 0; t < contestant.results.size(); ++t) {
      const TaskResult& result = contestant.results[t];
      // Without a sheet there are no times or messages to read, so the reason is the only thing
      // recorded for this task.
      if (!result.sheet) {
        problems.push_back({JuryProblem::Kind::kNotGraded, result.not_graded, c, t, 0});
        continue;
      }
      const GradeSheet& sheet = *result.sheet;
      for (int test = 1; test <= sheet.tests; ++test) {
        // This check does not depend on the messages, so one test can be listed both as a runner
        // failure and as a test error.
        if (IsRunnerFailure(sheet.times[test])) {
          problems.push_back(
              {JuryProblem::Kind::kRunnerFailure, StatusText(kStatusSandboxFailure), c, t, test});
        }
        for (int q = 1; q <= sheet.questions; ++q) {
          const std::string& message = sheet.messages[q][test];
          if (IsTestError(message)) {
            problems.push_back({JuryProblem::Kind::kTestError, message, c, t, test});
            break;  // one per test: the test is what the jury mends
          }
          // The compile log decides the kind: with one, the program is missing because it did not
          // compile, and the log is the text to show; without one, the checker's message is kept.
          if (IsMissingProgram(message)) {
            problems.push_back(
                result.compile_log.empty()
                    ? JuryProblem{JuryProblem::Kind::kMissingProgram, message, c, t, 0}
                    : JuryProblem{JuryProblem::Kind::kCompileError, result.compile_log, c, t, 0});
          }
        }
      }
    }
  }
  return problems;
}

std::vector<JuryProblemGroup> GroupJuryProblems(const std::vector<JuryProblem>& problems) {
  std::vector<JuryProblemGroup> groups;
  // This list sets the order of the groups, and a kind left out of it would be dropped from the
  // result.
  for (JuryProblem::Kind kind : {JuryProblem::Kind::kTestError, JuryProblem::Kind::kRunnerFailure,
                                 JuryProblem::Kind::kNotGraded, JuryProblem::Kind::kCompileError,
                                 JuryProblem::Kind::kMissingProgram}) {
    std::map<std::string, std::size_t> group_of;
    for (const JuryProblem& problem : problems) {
      if (problem.kind != kind) continue;
      std::string text = kind == JuryProblem::Kind::kTestError ? problem.text : std::string();
      // groups.size() is the index a new group is about to get. The first message maps to 0,
      // another to 1, and a repeat of the first finds 0 again without adding a group. Kinds other
      // than test errors share the empty text and so form one group each.
      auto [found, added] = group_of.emplace(text, groups.size());
      if (added) groups.push_back({kind, text, {}});
      // The pointer stays valid only while the caller's vector is neither destroyed nor
      // reallocated.
      groups[found->second].members.push_back(&problem);
    }
  }
  return groups;
}

std::string JuryProblemSummary(const Standings& standings,
                               const std::vector<JuryProblem>& problems) {
  const std::vector<JuryProblemGroup> groups = GroupJuryProblems(problems);
  if (groups.empty()) return {};
  std::string summary = "Problems for the jury:\n";
  for (const JuryProblemGroup& group : groups) {
    const std::vector<const JuryProblem*>& members = group.members;
    std::string heading = group.kind == JuryProblem::Kind::kTestError
                              ? '"' + MessageToUtf8(group.text) + '"'
                              : JuryProblemHeading(group.kind);
    const char* unit = TestKind(group.kind) ? " test" : " task";
    summary += "  " + heading + ": " + std::to_string(members.size()) + unit +
               (members.size() == 1 ? "" : "s") + ", ";
    // Five runner failures read "5 tests, first " and then three places; two read "2 tests, " and
    // then both.
    summary += members.size() > kExamples ? "first " : "";
    for (std::size_t i = 0; i < members.size() && i < kExamples; ++i) {
      summary += i == 0 ? "" : "; ";
      summary += Where(standings, *members[i]);
      // These texts can differ within a group, so each example carries its own; a test error's
      // shared message is already the heading.
      if (group.kind == JuryProblem::Kind::kNotGraded ||
          group.kind == JuryProblem::Kind::kCompileError) {
        summary += " (" + members[i]->text + ")";
      }
    }
    summary += "\n";
  }
  return summary;
}

}  // namespace contest
