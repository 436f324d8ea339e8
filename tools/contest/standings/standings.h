// The standings: every contestant's result in every task, as CSV files for spreadsheets (the
// totals, and every test), a JSON file for the jury's own tools, and a standalone HTML page for
// people.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/grading/job.h"
#include "tools/contest/runner/run_record.h"
#include "tools/contest/standings/output_diff.h"

namespace contest {

// What the standings show of one test beyond its grade file (run_details.h).
struct TestDetails {
  std::optional<RunRecord> run;  // the runner's run record, when it left one
  // For a judged test that lost points; held apart, so that the many tests without one cost a
  // pointer, not room for two windows.
  std::shared_ptr<const OutputDiff> diff;
  std::string host;  // the lab's host that ran it (job_manifest.h), when known
};

struct ContestantResults {
  std::string name;
  std::vector<TaskResult> results;  // one per task, in the order of Standings::tasks
  // Per task, per test (test - 1): empty when nothing was collected beyond the grade files.
  std::vector<std::vector<TestDetails>> details;

  const TestDetails* Details(std::size_t task, int test) const;

  int Total() const;  // points of the graded tasks
  bool Complete() const;
};

struct Standings {
  std::string title;              // the contest's name; empty for none
  std::string made;               // when the results were collected, for people
  std::string contest_dir;        // absolute, as the checkers name it in their messages
  std::string shown_contest_dir;  // as the page shows it: relative to where the tool ran
  std::vector<TaskEntry> tasks;
  std::vector<std::string> checkers;           // per task, its checker's name; empty when not known
  std::vector<ContestantResults> contestants;  // in any order: the writers rank them

  std::string_view CheckerOf(std::size_t task) const;
};

// Every contestant's total and place, computed once: best total first, ties by name, so every
// output lists the contestants alike; a place is one more than the number of contestants with a
// higher total, so tied contestants share it.
struct Ranking {
  std::vector<std::size_t> order;  // contestant indexes, best first
  std::vector<int> totals;         // by contestant index
  std::vector<int> places;         // by contestant index
};
Ranking Rank(const Standings& standings);

// A contestant is named by the last component of the working directory's path; when two
// working directories share it, both are named by the paths as given.
std::vector<std::string> ContestantNames(const std::vector<std::string>& work_dirs);

// One row per contestant, best total first (ties by name): the place, the contestant, the
// points of each task summed over its questions and tests, or "not graded", the total of the
// graded tasks, and whether that total is incomplete ("yes" when a task was not graded). CR LF
// line ends, fields quoted where they hold a comma, a quote or a line end.
std::string StandingsCsv(const Standings& standings);

// One row per contestant, task, test and question, in the ranked order: the points, the
// maximum, the verdict (test_outcome.h's words, "correct" or "wrong" for a judged question),
// the checker's message and the run record's times and memory (empty where there is none).
// A task not graded has one row, its verdict "not graded".
std::string TestsCsv(const Standings& standings);

// The whole result as JSON (results_json.cpp; its schema is docs/results.schema.json).
std::string ResultsJson(const Standings& standings);

// A file of the standings: its name and its bytes.
struct StandingsFile {
  std::string name;
  std::string bytes;
};

// The page (standings_page.cpp): what needs the jury, the standings table sortable by a click
// on any column, a matrix of every contestant's tests, then every contestant's points,
// messages and run times per test, one contestant per printed page. The matrix's rows and the
// sheets are its parts (page_parts.h), files of the folder beside it that it loads when they
// are opened; it needs nothing else, no server and no network.
// Each part is handed to `write_part` as soon as it is made, named inside kPagePartsFolder, so
// that a large contest's parts are never all held at once; empty when `write_part` said false.
struct StandingsPage {
  std::string html;
  std::string run;  // the id that the page and its parts share
};
using PagePartWriter = std::function<bool(const StandingsFile&)>;
std::optional<StandingsPage> MakeStandingsPage(const Standings& standings,
                                               const PagePartWriter& write_part);

// Writes standings.csv, standings.html with its parts, tests.csv and results.json into
// `output_dir` (standings_write.cpp). Returns the paths of the four files, or nothing after
// saying on standard error what could not be written.
std::optional<std::vector<std::string>> WriteStandingsFiles(const std::string& output_dir,
                                                            const Standings& standings);

}  // namespace contest
