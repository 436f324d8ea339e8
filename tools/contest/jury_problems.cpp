/*
 * Flattens the standings into a list of problems, then turns that list into text for a terminal. A
 * problem holds indices into the standings, not names, so the summary must be given the same
 * standings the list was found in. Grouping keeps pointers into the caller's list and copies no
 * problem.
 */
#include "tools/contest/jury_problems.h"

#include <map>
#include <utility>

#include "tools/contest/code_page.h"

namespace contest {

namespace {

// Limits the examples printed per group; the count beside them still covers the whole group.
constexpr std::size_t kExamples = 3;

// The message a checker records on the first question of the first test when the
// contestant's program is not in the working directory.
constexpr std::string_view kMissingProgramMessage = "HIBA: nincs EXE \xE1llom\xE1ny!";

std::string Where(const Standings& standings, const JuryProblem& problem) {
  std::string where =
      standings.contestants[problem.contestant].name + " " + standings.tasks[problem.task].name;
  // Test 0 stands for the whole task, so no test is named.
  if (problem.test > 0) where += " test " + std::to_string(problem.test);
  return where;
}

}  // namespace

bool IsTestError(std::string_view message) {
  // Only the prefix is compared, so whatever follows it may vary; a shorter message simply does
  // not match.
  return message.substr(0, 10) == "TEST ERROR";
}

bool IsMissingProgram(std::string_view message) {
  // Compared whole and byte for byte, in the checker's single-byte encoding, so the message must
  // not have been converted to UTF-8 before.
  return message == kMissingProgramMessage;
}

std::vector<JuryProblem> FindJuryProblems(const Standings& standings) {
  std::vector<JuryProblem> problems;
  for (std::size_t c = 0; c < standings.contestants.size(); ++c) {
    const ContestantResults& contestant = standings.contestants[c];
    for (std::size_t t = 0; t < contestant.results.size(); ++t) {
      const TaskResult& result = contestant.results[t];
      if (!result.sheet) {
        problems.push_back({JuryProblem::Kind::kNotGraded, result.not_graded, c, t, 0});
        // Without a sheet there are no messages to look through, and reading it below would be
        // undefined.
        continue;
      }
      const GradeSheet& sheet = *result.sheet;
      // Tests are the outer loop so that the list comes out in test order and the break below
      // leaves just the current test.
      for (int test = 1; test <= sheet.tests; ++test) {
        for (int q = 1; q <= sheet.questions; ++q) {
          const std::string& message = sheet.messages[q][test];
          if (IsTestError(message)) {
            problems.push_back({JuryProblem::Kind::kTestError, message, c, t, test});
            break;  // one per test: the test is what the jury mends
          }
          if (IsMissingProgram(message)) {
            // Recorded with test 0, since a missing program concerns the whole task and not the
            // test that carried the message.
            problems.push_back({JuryProblem::Kind::kMissingProgram, message, c, t, 0});
          }
        }
      }
    }
  }
  return problems;
}

std::string JuryProblemSummary(const Standings& standings,
                               const std::vector<JuryProblem>& problems) {
  // Groups in the order their kind and text first appear.
  std::vector<std::pair<std::string, std::vector<const JuryProblem*>>> groups;
  // Maps a heading to an index in groups; an index stays valid when the vector grows, where a
  // pointer to a group would not.
  std::map<std::string, std::size_t> group_of;
  for (const JuryProblem& problem : problems) {
    std::string heading;
    switch (problem.kind) {
      case JuryProblem::Kind::kTestError:
        heading = "\"" + MessageToUtf8(problem.text) + "\"";
        break;
      case JuryProblem::Kind::kNotGraded:
        // The reason is left out of the heading, so tasks with different reasons share one group;
        // each example gives its own reason instead.
        heading = "not graded";
        break;
      case JuryProblem::Kind::kMissingProgram:
        heading = "no contestant's program";
        break;
    }
    // groups.size() is the index a new group is about to get; for a known heading emplace changes
    // nothing and returns the earlier index.
    auto [found, added] = group_of.emplace(heading, groups.size());
    if (added) groups.emplace_back(heading, std::vector<const JuryProblem*>{});
    groups[found->second].second.push_back(&problem);
  }
  if (groups.empty()) return {};

  std::string summary = "Problems for the jury:\n";
  for (const auto& [heading, members] : groups) {
    // The first member speaks for the group: only test error headings begin with a quotation mark,
    // so kinds never mix.
    const JuryProblem::Kind kind = members.front()->kind;
    const char* unit = kind == JuryProblem::Kind::kTestError ? " test" : " task";
    summary += "  " + heading + ": " + std::to_string(members.size()) + unit +
               (members.size() == 1 ? "" : "s") + ", ";
    // Five ungraded tasks give "not graded: 5 tasks, first " and three examples parted by "; ";
    // with three or fewer, "first" is dropped.
    summary += members.size() > kExamples ? "first " : "";
    for (std::size_t i = 0; i < members.size() && i < kExamples; ++i) {
      summary += i == 0 ? "" : "; ";
      summary += Where(standings, *members[i]);
      if (kind == JuryProblem::Kind::kNotGraded) summary += " (" + members[i]->text + ")";
    }
    summary += "\n";
  }
  return summary;
}

}  // namespace contest
