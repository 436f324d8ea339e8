// Contests for the standings' tests, laid out by hand as the runner leaves them (outputs, time
// records and run records) and graded by the real checkers.
#pragma once

#include <string>
#include <vector>

namespace contest::fixtures {

// ANSWERS (three tests, one question) and MAXROUTE (two tests, two questions), and a
// contestant for every way a test can end, named after it:
//
//   right      every test right
//   partly     MAXROUTE: the right total on a wrong route (partly right)
//   blank      ANSWERS test 1 with a trailing blank, test 2 without its last line end (wrong)
//   markup     ANSWERS test 1 holds HTML and a script (wrong)
//   cpu        ANSWERS test 1 stopped at the CPU time limit
//   wall       ANSWERS test 1 stopped at the wall clock
//   memory     ANSWERS test 1 stopped at the memory limit
//   output     ANSWERS test 1 stopped at the output limit
//   crash      ANSWERS test 1 ended by signal 11
//   exit       ANSWERS test 1 ended with exit code 3
//   silent     ANSWERS test 1 ended normally without an output
//   runner     ANSWERS test 1: the runner could not run it
//   jury       ANSWERS test 2 has no time record (TEST ERROR)
//   broken     ANSWERS did not compile
//   absent     no program for either task
//   ungraded   ANSWERS cannot be graded (a directory holds its grade file's name)
//
// Every test that ran has its run record. Returns the working directories, in that order.
std::vector<std::string> WriteEveryEndingContest(const std::string& contest_dir,
                                                 const std::string& work_root);

// The same contest with `contestants` contestants, NNNN-ENDING, who take the endings above in
// turn.
std::vector<std::string> WriteManyEndingsContest(const std::string& contest_dir,
                                                 const std::string& work_root, int contestants);

// `tasks` tasks T1, T2, ... of `tests` tests each (the answers checker under each name) and
// `contestants` contestants, each right in a pattern of its own.
std::vector<std::string> WriteWideContest(const std::string& contest_dir,
                                          const std::string& work_root, int tasks, int tests,
                                          int contestants);

}  // namespace contest::fixtures
