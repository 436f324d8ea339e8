// `contest check` run as a jury runs it, on small contests graded by the real checkers.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "testlib/file_names.h"
#include "tools/contest/runner/sandbox.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::CheckerPath;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::ToolRun;
using fixtures::WriteFile;

// Two tasks: ANSWERS (three tests) and MAXROUTE (two tests, two questions), both clean.
class CheckCommand : public testing::Test {
 protected:
  // Starts from a contest with no problems, so that a test breaks just the part it is about and
  // the report should name that part alone. The description is written after the ANSWERS files
  // because the contest here has two tasks.
  void SetUp() override {
    fixtures::WriteAnswersContest(contest_.Path(), 3);
    // An entry is its name, time limit, number of tests, number of questions, then one points line
    // per question with one number per test. MAXROUTE therefore has 2.5 s, 2 tests, 2 questions
    // and two lines of `1 1`, which the table adds up to a maximum of 4.
    WriteFile(contest_ / "verseny.dat",
              "2\r\n"
              "ANSWERS\r\n5\r\n3\r\n1\r\n1 1 1\r\n"
              "MAXROUTE\r\n2.5\r\n2\r\n2\r\n1 1\r\n1 1\r\n");
    // Both tests share the same data: 12 is 5 + 7, the third numbers of the two rows. The
    // reference tests further down rely on this input when they give `1 2` as a correct second
    // line and `2 1` as a wrong one.
    for (const char* test : {"1", "2"}) {
      WriteFile(contest_ / (std::string("MAXROUTE.be") + test), "2\r\n1 1 5\r\n2 2 7\r\n");
      WriteFile(contest_ / (std::string("MAXROUTE.ki") + test), "12\r\n");
    }
    // A link rather than a copy, since the report prints a linked program as `MAXROUTE -> target`
    // and Header() expects that form. Tests that install a copy instead see only the file name.
    fs::create_symlink(CheckerPath("maxroute"), contest_ / "MAXROUTE");
  }

  // The contest directory stays the first argument and `extra` follows it, for example
  // `--reference` and its directory.
  ToolRun Check(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"check", contest_.Path()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunTool(arguments);
  }

  // The report's tables: the tasks, the limits of their runs (empty: none shown) and the
  // sandbox.
  std::string Header(const std::string& limits = kDefaultLimits) const {
    // The column widths are fixed for these two tasks: the name column is 8 wide, the length of
    // MAXROUTE, so a test that changes the names, counts or points has to spell out its own table.
    // An empty `limits` also drops the blank line after it, as RunCheck does. The sandbox line is
    // taken from SandboxGuarantees() itself, because its text belongs to the runner.
    return "Contest " + contest_.Path() +
           "/\n"
           "\n"
           "Task      Limit   Tests  Questions  Max  Checker\n"
           "ANSWERS   5 s     3      1          3    answers " GRADING_VERSION " (ANSWERS -> " +
           CheckerPath("answers") +
           ")\n"
           "MAXROUTE  2.5 s   2      2          4    maxroute " GRADING_VERSION " (MAXROUTE -> " +
           CheckerPath("maxroute") + ")\n\n" + limits + (limits.empty() ? "" : "\n") +
           "The sandbox: " + SandboxGuarantees() + "\n\n";
  }

  // Without run.conf: the CPU time is the time limit and a second, rounded up to whole seconds.
  static constexpr const char* kDefaultLimits =
      "Task      CPU time  Wall clock  Memory   Output  Processes  Open files  Disk     I/O\n"
      "ANSWERS   6 s       18 s        256 MiB  64 MiB  32         64          128 MiB  stdin\n"
      "MAXROUTE  4 s       12 s        256 MiB  64 MiB  32         64          128 MiB  stdin\n";

  // GoogleTest builds a new fixture for every test, so each one gets its own directory and may
  // rename, remove or overwrite files without undoing it.
  TempDir contest_;
};

TEST_F(CheckCommand, CleanContest) {
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // The whole output is compared, not a part of it: warnings would stand between the sandbox line
  // and the verdict without changing the exit code, so only an exact match shows that there are
  // none.
  EXPECT_EQ(run.out, Header() +
                         "Clean: every task has its checker, every jury file is present and every "
                         "dry run passed.\n");
  EXPECT_EQ(run.err, "");  // no terminal, so no progress bar
}

// run.conf as contest run reads it: every task's limits where they hold, from the defaults,
// the keys for every task and the task's own section.
TEST_F(CheckCommand, ShowsTheLimitsOfEveryTasksRuns) {
  // The keys before the section hold for both tasks: 512M, and 65536 bytes, shown as 64 KiB. The
  // section matches MAXROUTE although it is written in small letters. Its CPU time is 2.5 + 0.25 =
  // 2.75 s, rounded up to 3, and its wall clock 1.5 times the rounded value, 4.5 s. ANSWERS keeps
  // the default margin and factor: 5 + 1 = 6 s and 3 times 6 = 18 s.
  WriteFile(contest_ / "run.conf",
            "memory = 512M\noutput = 65536\n[maxroute]\ntime-margin = 0.25\nwall-factor = 1.5\n"
            "io = files\ndisk = 1G\nprocesses = 4\nopen-files = 10\n");
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            Header("Task      CPU time  Wall clock  Memory   Output  Processes  Open files  Disk   "
                   "  I/O\n"
                   "ANSWERS   6 s       18 s        512 MiB  64 KiB  32         64          128 "
                   "MiB  stdin\n"
                   "MAXROUTE  3 s       4.5 s       512 MiB  64 KiB  4          10          1 GiB  "
                   "  files\n") +
                "Clean: every task has its checker, every jury file is present and every dry run "
                "passed.\n");
}

// A run.conf line that contest run would stop on is a problem with its line, and no limits are
// shown, since no run would start.
TEST_F(CheckCommand, RunConfLinesThatRunsStopOn) {
  // `problem` is the report's line up to the fixed ending that CheckRunConfig adds to every error
  // of run.conf.
  struct Case {
    const char* text;
    const char* problem;
  };
  // One case per kind of mistake: a value that does not parse, a key that does not exist and a
  // section for no task of the contest. The last has a valid [ANSWERS] section first, so the line
  // reported must be that of the wrong header, 4, and not the first section's or the key's below
  // it.
  const Case cases[] = {
      {"memory = 512MB\n", "run.conf:1: memory takes a size such as 256M, 65536 or 1G"},
      {"# limits\nspeed = 3\n", "run.conf:2: unknown key speed"},
      {"memory = 1G\n[ANSWERS]\nio = files\n[MAXROUT]\nmemory = 2G\n",
       "run.conf:4: a section for task MAXROUT, which verseny.dat does not have (its tasks: "
       "ANSWERS MAXROUTE)"},
  };
  // Each round replaces run.conf whole, so no case sees the text of the one before.
  for (const Case& c : cases) {
    WriteFile(contest_ / "run.conf", c.text);
    ToolRun run = Check();
    EXPECT_EQ(run.exit_code, 1) << c.text;
    // The count of one also shows that a bad run.conf does not hold back the rest of the check:
    // the dry runs depend on verseny.dat alone, and they still pass here.
    EXPECT_EQ(run.out,
              Header("") + "1 problem:\n  " + c.problem + "; build, run and run-job stop on it\n");
  }
}

// Every malformed jury file is found, each with its place, not only the first one a checker
// would meet.
TEST_F(CheckCommand, MalformedJuryFilesReportedWithTheirPlace) {
  // The broken files belong to three different tests because a dry run lays out a single test and
  // yields at most one failure. This one is written first but reported last: the problems follow
  // the order of tasks and tests, whichever run ends first.
  WriteFile(contest_ / "MAXROUTE.ki2", "12x\r\n");
  WriteFile(contest_ / "ANSWERS.be1", "title\r\n\r\n  two\r\n");
  WriteFile(contest_ / "ANSWERS.be3", "title\r\n$G\r\n");
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out,
            Header() +
                "3 problems:\n"
                "  ANSWERS test 1: dry run: run-time error 106 in ANSWERS.be1 at line 3, "
                "column 3: malformed number `two`\n"
                "  ANSWERS test 3: dry run: run-time error 106 in ANSWERS.be3 at line 2, "
                "column 1: malformed number `$G`\n"
                "  MAXROUTE test 2: dry run: run-time error 106 in MAXROUTE.ki2 at line 1, "
                "column 1: malformed number `12x`\n");
}

// A FIFO, or a link to a device, in place of a jury file is no file a checker reads.
TEST_F(CheckCommand, MissingTestFiles) {
  // The four changes are spread over both kinds of jury file, input and expected output. The dry
  // runs add no problem of their own for them, as the count of 4 shows, so JuryFileProblems is the
  // only step that reports a missing file.
  fs::remove(contest_ / "ANSWERS.ki2");
  fs::remove(contest_ / "MAXROUTE.be1");
  fs::remove(contest_ / "ANSWERS.be3");
  // The old file has to go first, since mkfifo fails on a name that exists. Opening the FIFO is
  // expected to give error 2, as for a missing file, and the report tells the two apart by asking
  // whether the name exists.
  ASSERT_EQ(::mkfifo((contest_ / "ANSWERS.be3").c_str(), 0644), 0);
  fs::remove(contest_ / "MAXROUTE.ki2");
  // The link is followed when the file is looked up, so its target decides: a device, although the
  // name in the contest directory looks like any other.
  fs::create_symlink("/dev/zero", contest_ / "MAXROUTE.ki2");
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, Header() +
                         "4 problems:\n"
                         "  ANSWERS test 2: ANSWERS.ki2 is missing\n"
                         "  ANSWERS test 3: ANSWERS.be3 is not a regular file, so a checker "
                         "takes it as missing\n"
                         "  MAXROUTE test 1: MAXROUTE.be1 is missing\n"
                         "  MAXROUTE test 2: MAXROUTE.ki2 is not a regular file, so a checker "
                         "takes it as missing\n");
}

// On a host whose file names are case-sensitive, a jury file spelled in another letter case is
// the likely mistake, and the report names it with the fix.
TEST_F(CheckCommand, JuryFileInAnotherLetterCase) {
  // Only one name differs from ANSWERS.ki2 by case alone, so the hint uses the singular, `is
  // there`.
  fs::rename(contest_ / "ANSWERS.ki2", contest_ / "answers.KI2");
  fs::rename(contest_ / "MAXROUTE.be1", contest_ / "MAXROUTE.BE1");
  // A second candidate beside MAXROUTE.BE1 makes the hint plural. The names are sorted by byte
  // value, capitals first, so the order does not depend on how the directory lists them.
  WriteFile(contest_ / "maxroute.be1", "");
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, Header() +
                         "2 problems:\n"
                         "  ANSWERS test 2: ANSWERS.ki2 is missing (answers.KI2 is there: file "
                         "names are case-sensitive, so rename it to ANSWERS.ki2)\n"
                         "  MAXROUTE test 1: MAXROUTE.be1 is missing (MAXROUTE.BE1, maxroute.be1 "
                         "are there: file names are case-sensitive, so rename it to "
                         "MAXROUTE.be1)\n");

  // The same hint is given for the description itself, but by another path: DescriptionProblems
  // adds it only when opening failed with error 2. No task is known then, so there is no table to
  // compare.
  fs::rename(contest_ / "verseny.dat", contest_ / "VERSENY.DAT");
  ToolRun description = Check();
  EXPECT_EQ(description.exit_code, 1);
  EXPECT_NE(description.out.find("  verseny.dat cannot be opened: no such file or directory (error "
                                 "2); every checker ends with exit code 1, so no dry run was made "
                                 "(VERSENY.DAT is there: file names are case-sensitive, so rename "
                                 "it to verseny.dat)\n"),
            std::string::npos)
      << description.out;
}

// A blank at the end of a task name cannot be seen; the report quotes the name and says what
// the blank does.
TEST_F(CheckCommand, TrailingBlankInATaskNameIsShown) {
  // The blank is part of the name, so the linked ANSWERS program is not found for this entry.
  WriteFile(contest_ / "verseny.dat",
            "2\r\n"
            "ANSWERS \r\n5\r\n3\r\n1\r\n1 1 1\r\n"
            "MAXROUTE\r\n2.5\r\n2\r\n2\r\n1 1\r\n1 1\r\n");
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  // The quotes count towards the width: `"ANSWERS "` takes 10 characters, which widens the name
  // column from 8 to 10.
  EXPECT_NE(run.out.find("\n\"ANSWERS \"  5 s     3      1          3    no program installed\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n  \"ANSWERS \": the name line ends with a blank, so a checker "
                         "installed as ANSWERS matches no entry and grades no test; remove the "
                         "blank\n"),
            std::string::npos)
      << run.out;
}

TEST_F(CheckCommand, TasksWithoutTheirChecker) {
  fs::remove(contest_ / "MAXROUTE");
  // The copy has the same bytes as the linked checker, yet counts as a different program: what
  // makes the choice ambiguous is a second file under a matching name, not its content.
  fs::copy_file(CheckerPath("answers"), contest_ / "ANSWERS.EXE");  // a second, other file
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("MAXROUTE  2.5 s   2      2          4    no program installed\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  ANSWERS: several different programs: ANSWERS, ANSWERS.EXE (looked for "
                         "ANSWERS and ANSWERS.exe in any letter case)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(
      run.out.find("  MAXROUTE: no program installed (looked for MAXROUTE and MAXROUTE.exe in "
                   "any letter case)\n"),
      std::string::npos)
      << run.out;
  // Neither task has a single program to run, so Runnable() turns both down and the words must not
  // occur anywhere in the report, not even as a failure.
  EXPECT_EQ(run.out.find("dry run"), std::string::npos) << run.out;
}

// A copy of a checker under another name is known by the identity it carries; a program
// without one is reported, whatever it is called.
TEST_F(CheckCommand, ProgramThatIsNoChecker) {
  fs::remove(contest_ / "MAXROUTE");
  // Being a copy, it is listed as `(MAXROUTE.EXE)` with no arrow and target.
  fs::copy_file(CheckerPath("maxroute"), contest_ / "MAXROUTE.EXE");
  fs::remove(contest_ / "ANSWERS");
  // A program without an identity still counts as found, so its three tests are dry-run. The
  // script does nothing and exits with 0, which leaves the missing identity as its only problem.
  WriteFile(contest_ / "answers", "#!/bin/sh\n");
  // Owner execute permission is needed for those dry runs to start the script.
  fs::permissions(contest_ / "answers", fs::perms::owner_all);
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("    maxroute " GRADING_VERSION " (MAXROUTE.EXE)\n"), std::string::npos)
      << run.out;
  // The search starts at `problem:` in the singular, so it also fails if the report has a second
  // problem.
  EXPECT_NE(run.out.find("problem:\n  ANSWERS: not a checker of this build (answers): the file "
                         "carries no checker's identity, so it is no checker of this build\n"),
            std::string::npos)
      << run.out;
}

// A checker copied from another build is named with its version, since it may grade by other
// rules than this build's.
TEST_F(CheckCommand, CheckerOfAnotherVersion) {
  // Makes a checker of another version by changing the version text inside a real one, so that it
  // still runs and grades.
  std::string bytes = fixtures::ReadFile(CheckerPath("maxroute"));
  const std::string marker = "grading checker identity: maxroute " GRADING_VERSION;
  ASSERT_NE(bytes.find(marker), std::string::npos);
  std::string older = GRADING_VERSION;
  // Changes one character and keeps the length, so nothing else in the executable moves. The first
  // character becomes 0, or 9 if it was 0 already, and so always differs.
  older[0] = older[0] == '0' ? '9' : '0';
  // The version ends the marker, so it starts at the marker's position plus its length less the
  // length of the version.
  bytes.replace(bytes.find(marker) + marker.size() - older.size(), older.size(), older);
  // MAXROUTE is a link to the built checker. It is removed first so that the write makes a new
  // file here instead of going through the link to the checker that other tests use.
  fs::remove(contest_ / "MAXROUTE");
  WriteFile(contest_ / "MAXROUTE", bytes);
  fs::permissions(contest_ / "MAXROUTE", fs::perms::owner_all);
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  // One problem and no more: a checker of another version is still dry-run, and passes. Only the
  // jury file warnings are left out for it, since those follow the rules of this build.
  EXPECT_NE(run.out.find("1 problem:\n  MAXROUTE: maxroute " + older +
                         " (MAXROUTE): a checker of another version than this tool's " +
                         GRADING_VERSION + "; install the checkers of one build\n"),
            std::string::npos)
      << run.out;
}

TEST_F(CheckCommand, EntriesThatCannotGrade) {
  // Entry 2 has no tests, so its two points lines are empty; entry 3 has 2 tests and no questions,
  // so it has none. Both name MAXROUTE and the last one wins, which is why `no questions` is
  // reported and `no tests` is not.
  WriteFile(contest_ / "verseny.dat",
            "3\r\n"
            "ANSWERS\r\n-1\r\n3\r\n1\r\n1 1 1\r\n"
            "MAXROUTE\r\n5\r\n0\r\n2\r\n\r\n\r\n"
            "MAXROUTE\r\n5\r\n2\r\n0\r\n");
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  const std::string problems =
      "\n3 problems:\n"
      "  ANSWERS: time limit below 0, so every test exceeds it\n"
      "  MAXROUTE: entries 2 and 3 name the same task; a checker applies each in turn, the last "
      "one wins\n"
      "  MAXROUTE: no questions, so no points\n";
  // Stops the test before the subtraction below could wrap round on a report shorter than the
  // expected ending.
  ASSERT_GE(run.out.size(), problems.size());
  EXPECT_EQ(run.out.substr(run.out.size() - problems.size()), problems) << run.out;
}

// 20 tests, the most a grade file holds, are allowed; a 21st is not.
TEST_F(CheckCommand, TwentyTestsAndNoMore) {
  std::string points;
  for (int t = 1; t <= 20; ++t) {
    // A test's number is a single character in its file name, a letter from 10 on, so test 20 has
    // the files ANSWERS.bek and ANSWERS.kek's counterpart with `.ki`.
    const std::string number(1, testlib::TestCharacter(t));
    WriteFile(contest_ / ("ANSWERS.be" + number), "two answers\r\n2\r\n");
    WriteFile(contest_ / ("ANSWERS.ki" + number), "A\r\nB\r\n");
    // The blank goes before every number but the first, giving the twenty numbers of one points
    // line.
    points += t == 1 ? "1" : " 1";
  }
  const std::string route = "MAXROUTE\r\n2.5\r\n2\r\n2\r\n1 1\r\n1 1\r\n";
  WriteFile(contest_ / "verseny.dat", "2\r\nANSWERS\r\n5\r\n20\r\n1\r\n" + points + "\r\n" + route);
  ToolRun twenty = Check();
  EXPECT_EQ(twenty.exit_code, 0) << twenty.out << twenty.err;
  // Header() has 3 tests and a maximum of 3 written into it, so the table is spelled out here: 20
  // tests of 1 point make 20.
  EXPECT_EQ(
      twenty.out,
      "Contest " + contest_.Path() +
          "/\n"
          "\n"
          "Task      Limit   Tests  Questions  Max  Checker\n"
          "ANSWERS   5 s     20     1          20   answers " GRADING_VERSION " (ANSWERS -> " +
          CheckerPath("answers") +
          ")\n"
          "MAXROUTE  2.5 s   2      2          4    maxroute " GRADING_VERSION " (MAXROUTE -> " +
          CheckerPath("maxroute") + ")\n\n" + kDefaultLimits +
          "\nThe sandbox: " + SandboxGuarantees() +
          "\n\n"
          "Clean: every task has its checker, every jury file is present and every dry run "
          "passed.\n");

  // The 20th test is dry-run like the others.
  WriteFile(contest_ / "ANSWERS.bek", "two answers\r\nx\r\n");
  ToolRun twentieth = Check();
  EXPECT_EQ(twentieth.exit_code, 1);
  const std::string malformed =
      "\n1 problem:\n"
      "  ANSWERS test 20: dry run: run-time error 106 in ANSWERS.bek at line 2, column 1: "
      "malformed number `x`\n";
  ASSERT_GE(twentieth.out.size(), malformed.size());
  EXPECT_EQ(twentieth.out.substr(twentieth.out.size() - malformed.size()), malformed)
      << twentieth.out;

  // Without questions no points line stops the reading at the 21st test.
  WriteFile(contest_ / "verseny.dat", "2\r\nANSWERS\r\n5\r\n21\r\n0\r\n" + route);
  ToolRun more = Check();
  EXPECT_EQ(more.exit_code, 1);
  // ANSWERS.bek is still malformed from the step before, but 21 tests are more than Runnable()
  // allows, so the task gets no dry run and that file brings no third problem.
  const std::string problems =
      "\n2 problems:\n"
      "  ANSWERS: 21 tests; a checker stops with run-time error 201 at test 21\n"
      "  ANSWERS: no questions, so no points\n";
  ASSERT_GE(more.out.size(), problems.size());
  EXPECT_EQ(more.out.substr(more.out.size() - problems.size()), problems) << more.out;
}

TEST_F(CheckCommand, EntriesNoCheckerApplies) {
  // Entries are numbered from 1 in file order. `Answers` is entry 1 and has small letters, so
  // entry 2, in capitals, is the one passed over.
  WriteFile(contest_ / "verseny.dat",
            "3\r\n"
            "Answers\r\n5\r\n3\r\n1\r\n1 1 1\r\n"
            "ANSWERS\r\n5\r\n3\r\n1\r\n1 1 1\r\n"
            "MAXROUTE\r\n2.5\r\n2\r\n2\r\n1 1\r\n1 1\r\n");
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("\n  Answers: entry 2 is never applied: once an entry spells the name "
                         "with small letters, a checker looks for that spelling exactly\n"),
            std::string::npos)
      << run.out;
}

TEST_F(CheckCommand, MalformedContestDescription) {
  WriteFile(contest_ / "verseny.dat",
            "2\r\nANSWERS\r\n5\r\n3\r\n1\r\n1 1 1\r\nMAXROUTE\r\n5,5\r\n");
  ToolRun run = Check();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "Contest " + contest_.Path() +
                         "/\n"
                         "\n"
                         "Task     Limit   Tests  Questions  Max  Checker\n"
                         "ANSWERS  5 s     3      1          3    answers " GRADING_VERSION
                         " (ANSWERS -> " +
                         CheckerPath("answers") + ")\n\nThe sandbox: " + SandboxGuarantees() +
                         "\n\n"
                         "1 problem:\n"
                         "  verseny.dat line 8, column 1: malformed number `5,5` (a real "
                         "uses a point: `5.5`); every checker stops here with run-time error "
                         "106, so no dry run was made\n");

  // A points line one number short is read on into the next entry's name line.
  WriteFile(contest_ / "verseny.dat",
            "2\r\nANSWERS\r\n5\r\n3\r\n2\r\n1 1 1\r\n1 1\r\nMAXROUTE\r\n5\r\n");
  ToolRun short_line = Check();
  EXPECT_EQ(short_line.exit_code, 1);
  EXPECT_EQ(short_line.out.substr(short_line.out.find("1 problem:")),
            "1 problem:\n"
            "  verseny.dat line 8, column 1, in entry 1 (ANSWERS), question 2's points line: "
            "malformed number `MAXROUTE`, and a points line needs one number per test, 3 in "
            "this entry; every checker stops here with run-time error 106, so no dry run was "
            "made\n");
}

// A directory that is not there is a wrong command line, not a contest with problems.
TEST_F(CheckCommand, DirectoriesThatAreNotThereAreRefused) {
  // A name inside the test's own new directory, so nothing else can have created it.
  const std::string nowhere = contest_.Path() + "/nowhere";
  ToolRun contest = RunTool({"check", nowhere});
  EXPECT_EQ(contest.exit_code, 2);
  EXPECT_EQ(contest.out, "");
  EXPECT_EQ(contest.err, "contest check: " + nowhere + ": not a directory\n");
  // The contest directory is valid this time, so only the check of the reference directory can
  // refuse. Both checks come before anything is read or printed, hence the empty standard output.
  ToolRun reference = Check({"--reference", nowhere});
  EXPECT_EQ(reference.exit_code, 2);
  EXPECT_EQ(reference.out, "");
  EXPECT_EQ(reference.err, "contest check: reference directory " + nowhere + ": not a directory\n");
}

TEST_F(CheckCommand, ReferenceOutputsThatMissPoints) {
  TempDir reference;
  // The flags stand for tests 1 to 3; the wrong second output is the one reported.
  fixtures::WriteAnswersContestant(reference.Path(), {true, false, true});
  WriteFile(reference / "MAXROUTE.ki1", "12\r\n1 2\r\n");
  // The first line is right and earns question 1, so only question 2 is reported. Going from row 2
  // to row 1 of the input leads from 2 2 back to 1 1, the step the checker's message names.
  WriteFile(reference / "MAXROUTE.ki2", "12\r\n2 1\r\n");
  ToolRun run = Check({"--reference", reference.Path()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, Header() +
                         "2 problems:\n"
                         "  ANSWERS test 2 question 1: the reference earns 0 of 1: HIBA: Az 2-edik "
                         "v\u00e1lasz nem helyes (answer N is the first that differs (the suffix "
                         "is always `-edik`, whatever N); N = 2)\n"
                         "  MAXROUTE test 2 question 2: the reference earns 0 of 1: HIBA: "
                         "\u00c9rv\u00e9nytelen l\u00e9p\u00e9s: 1 1 (the step to the city with "
                         "A = N and B = M decreases A or B; N = 1, M = 1)\n");
  // The reference directory is read, never written.
  EXPECT_FALSE(fixtures::Exists(reference / "ANSWERS.grd"));

  // Only the two outputs that lost points needed replacing; MAXROUTE.ki1 was already right and
  // stays. The verdict mentions the reference output because the option was given.
  fixtures::WriteAnswersContestant(reference.Path(), {true, true, true});
  WriteFile(reference / "MAXROUTE.ki2", "12\r\n1 2\r\n");
  ToolRun clean = Check({"--reference", reference.Path()});
  EXPECT_EQ(clean.exit_code, 0) << clean.out;
  EXPECT_EQ(clean.out, Header() +
                           "Clean: every task has its checker, every jury file is present and "
                           "every dry run and reference output passed.\n");
}

// The reference is measured by what it earns: points times the maximum, so a correct answer
// worth 2 earns 2 of 2. Maxima of 0 or less are named, since no answer can earn them.
TEST_F(CheckCommand, MaximaAreWhatAReferenceEarns) {
  // The points lines give ANSWERS 2, 0 and 3 for its tests, and MAXROUTE -1 for question 1 of test
  // 2. ReferenceRun reports only points below the maximum, so correct answers that earn 0 of 0 or
  // -1 of -1 add nothing, and CountProblems alone names those two maxima.
  WriteFile(contest_ / "verseny.dat",
            "2\r\n"
            "ANSWERS\r\n5\r\n3\r\n1\r\n2 0 3\r\n"
            "MAXROUTE\r\n2.5\r\n2\r\n2\r\n1 -1\r\n4 1\r\n");
  TempDir reference;
  fixtures::WriteAnswersContestant(reference.Path(), {true, true, false});
  WriteFile(reference / "MAXROUTE.ki1", "12\r\n1 2\r\n");
  WriteFile(reference / "MAXROUTE.ki2", "12\r\n1 2\r\n");
  ToolRun run = Check({"--reference", reference.Path()});
  EXPECT_EQ(run.exit_code, 1);
  // The maxima come first because the checks of the entries run before the reference outputs are
  // graded.
  const std::string problems =
      "\n3 problems:\n"
      "  ANSWERS test 2 question 1: maximum 0, so a correct answer earns nothing\n"
      "  MAXROUTE test 2 question 1: maximum -1, so a correct answer loses points\n"
      "  ANSWERS test 3 question 1: the reference earns 0 of 3: HIBA: Az 2-edik v\u00e1lasz nem "
      "helyes (answer N is the first that differs (the suffix is always `-edik`, whatever N); N "
      "= 2)\n";
  ASSERT_GE(run.out.size(), problems.size());
  EXPECT_EQ(run.out.substr(run.out.size() - problems.size()), problems) << run.out;
  // The table's maximum is the plain sum, 2 + 0 + 3 = 5.
  EXPECT_NE(run.out.find("ANSWERS   5 s     3      1          5    answers"), std::string::npos)
      << run.out;
}

// These need no contest, so they do without the fixture. A command line that is refused ends with
// 2, which a script can tell from 1, a contest with problems.
TEST(CheckUsage, RefusesWhatItCannotRun) {
  EXPECT_EQ(RunTool({"check"}).exit_code, 2);
  EXPECT_EQ(RunTool({"check", "a", "b"}).exit_code, 2);
  EXPECT_EQ(RunTool({"check", "a", "-j", "0"}).exit_code, 2);
  EXPECT_EQ(RunTool({"frobnicate", "a"}).exit_code, 2);
}

}  // namespace
}  // namespace contest
