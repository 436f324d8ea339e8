// The standings: every contestant's result in every task, as a CSV file for spreadsheets and
// as a standalone HTML page for people.
#pragma once

#include <string>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/grading/job.h"

namespace contest {

struct ContestantResults {
  std::string name;
  std::vector<TaskResult> results;  // one per task, in the order of Standings::tasks
  // By task: the host of a spread run that ran every test of it (its run record's), or empty.
  std::vector<std::string> ran_on;

  int Total() const;  // points of the graded tasks
  bool Complete() const;
};

struct Standings {
  std::string title;              // the contest's name; empty for none
  std::string made;               // when the results were collected, for people
  std::string contest_dir;        // absolute, as the checkers name it in their messages
  std::string shown_contest_dir;  // as the page shows it: relative to where the tool ran
  std::vector<TaskEntry> tasks;
  std::vector<ContestantResults> contestants;  // in any order: the writers rank them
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

// One row per contestant, best total first (ties by name): the contestant, the points of each
// task summed over its questions and tests, or "not graded", and the total of the graded
// tasks. CR LF line ends, fields quoted where they hold a comma, a quote or a line end.
std::string StandingsCsv(const Standings& standings);

// The page (standings_page.cpp): what needs the jury, the standings table sortable by a click
// on any column, a matrix of every contestant's tests, then every contestant's points,
// messages and run times per test, one contestant per printed page. Needs nothing but the
// file itself.
std::string StandingsHtml(const Standings& standings);

}  // namespace contest
