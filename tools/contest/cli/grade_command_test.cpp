// `contest grade`, `contest job` and `contest standings` on batches of working directories
// graded by the real checkers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/cli/grade.h"
#include "tools/contest/grading/grade_manifest.h"
#include "tools/contest/test_support.h"
#include "tools/process/process.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::Exists;
using fixtures::ReadFile;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::ToolRun;
using fixtures::WriteFile;

// ANSWERS (three tests, a point each) and MAXROUTE (two tests, two questions).
void WriteTwoTaskContest(const std::string& dir) {
  fixtures::WriteAnswersContest(dir, 3);
  WriteFile(dir + "/verseny.dat",
            "2\r\n"
            "ANSWERS\r\n5\r\n3\r\n1\r\n1 1 1\r\n"
            "MAXROUTE\r\n5\r\n2\r\n2\r\n1 1\r\n1 1\r\n");
  for (const char* test : {"1", "2"}) {
    WriteFile(dir + "/MAXROUTE.be" + test, "2\r\n1 1 5\r\n2 2 7\r\n");
    WriteFile(dir + "/MAXROUTE.ki" + test, "12\r\n");
  }
  fs::create_symlink(fixtures::CheckerPath("maxroute"), dir + "/MAXROUTE");
}

// Contestant `i` of a batch: its ANSWERS tests right by the bits of i, its routes right
// (2 points), with a bad step (1 point) or unwritten (0 points) by i modulo 3.
struct BatchContestant {
  std::string name;
  int answers = 0;
  int maxroute = 0;
};

BatchContestant WriteBatchContestant(const std::string& batch_dir, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "c%02d", i);
  BatchContestant contestant{name};
  const std::string dir = batch_dir + "/" + name;
  std::vector<bool> right;
  for (int t = 0; t < 3; ++t) {
    right.push_back((i >> t) & 1);
    contestant.answers += right.back() ? 1 : 0;
  }
  fixtures::WriteAnswersContestant(dir, right);
  WriteFile(dir + "/MAXROUTE.exe", "");
  for (const char* test : {"1", "2"}) {
    WriteFile(dir + "/MAXROUTE.st" + test, fixtures::TimeRecord(20));
    if (i % 3 == 0) WriteFile(dir + "/MAXROUTE.ki" + test, "12\r\n1 2\r\n");
    if (i % 3 == 1) WriteFile(dir + "/MAXROUTE.ki" + test, "12\r\n2 1\r\n");
  }
  contestant.maxroute = i % 3 == 0 ? 4 : i % 3 == 1 ? 2 : 0;
  return contestant;
}

// The standings as they must come out, ranked from the contestants' known points.
std::string ExpectedCsv(std::vector<BatchContestant> contestants) {
  std::sort(contestants.begin(), contestants.end(), [](const auto& a, const auto& b) {
    int total_a = a.answers + a.maxroute;
    int total_b = b.answers + b.maxroute;
    return total_a != total_b ? total_a > total_b : a.name < b.name;
  });
  std::string csv = "place,contestant,ANSWERS,MAXROUTE,total,incomplete\r\n";
  int place = 0;
  for (std::size_t i = 0; i < contestants.size(); ++i) {
    const BatchContestant& c = contestants[i];
    const int total = c.answers + c.maxroute;
    if (i == 0 || total != contestants[i - 1].answers + contestants[i - 1].maxroute) {
      place = static_cast<int>(i) + 1;
    }
    csv += std::to_string(place) + "," + c.name + "," + std::to_string(c.answers) + "," +
           std::to_string(c.maxroute) + "," + std::to_string(total) + ",no\r\n";
  }
  return csv;
}

// The page less the line that says when it was made, which is all two runs may differ in.
std::string WithoutTimeMade(std::string html) {
  std::size_t made = html.find("<p id=\"made\">");
  EXPECT_NE(made, std::string::npos);
  if (made != std::string::npos) html.erase(made, html.find("</p>", made) + 4 - made);
  return html;
}

class GradeCommand : public testing::Test {
 protected:
  void SetUp() override { WriteTwoTaskContest(contest_.Path()); }

  std::vector<std::string> WriteBatch(int count) {
    std::vector<std::string> dirs;
    for (int i = 0; i < count; ++i) {
      batch_.push_back(WriteBatchContestant(work_.Path(), i));
      dirs.push_back(work_ / batch_.back().name);
    }
    return dirs;
  }

  ToolRun Grade(const std::vector<std::string>& dirs, const std::string& output,
                std::vector<std::string> options = {}) {
    std::vector<std::string> arguments = {"grade", contest_.Path()};
    arguments.insert(arguments.end(), dirs.begin(), dirs.end());
    arguments.insert(arguments.end(), {"--output", output});
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunTool(arguments);
  }

  TempDir contest_;
  TempDir work_;
  TempDir out_;
  std::vector<BatchContestant> batch_;
};

TEST_F(GradeCommand, ParallelBatchGivesTheSerialStandings) {
  std::vector<std::string> dirs = WriteBatch(48);
  ToolRun parallel = Grade(dirs, out_ / "parallel", {"-j", "8"});
  ASSERT_EQ(parallel.exit_code, 0) << parallel.out << parallel.err;
  EXPECT_EQ(parallel.err, "");
  ToolRun serial = Grade(dirs, out_ / "serial", {"-j1"});
  ASSERT_EQ(serial.exit_code, 0) << serial.out << serial.err;

  const std::string expected = ExpectedCsv(batch_);
  EXPECT_EQ(ReadFile(out_ / "parallel/standings.csv"), expected);
  EXPECT_EQ(ReadFile(out_ / "serial/standings.csv"), expected);
  EXPECT_EQ(WithoutTimeMade(fixtures::PageWithParts(out_ / "parallel")),
            WithoutTimeMade(fixtures::PageWithParts(out_ / "serial")));
  EXPECT_EQ(parallel.out.substr(0, 36), "Graded 48 working directories, 2 tas");
}

// Where the standings go: the current directory unless --output names another.
TEST_F(GradeCommand, StandingsInTheCurrentDirectoryByDefault) {
  std::vector<std::string> dirs = WriteBatch(2);
  ToolRun run =
      RunTool({"grade", contest_.Path(), dirs[0], "--title=Spring <round>", dirs[1]}, out_.Path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(out_ / "standings.csv"), ExpectedCsv(batch_));
  // The title heads the page, as text.
  EXPECT_NE(ReadFile(out_ / "standings.html").find("<h1>Spring &lt;round&gt;: standings</h1>"),
            std::string::npos);
}

// A checker that stops marks the task not graded, with its exit code and console line, never
// as points: neither as zero nor as a grade file left from before. (c02 wrote no route, so
// its checker never reads the expected output and grades it.)
TEST_F(GradeCommand, CheckerThatStopsLeavesTheTaskNotGraded) {
  std::vector<std::string> dirs = WriteBatch(3);
  WriteFile(contest_ / "MAXROUTE.ki2", "twelve\r\n");
  const std::string stale =
      "  1  1\r\n  1  1\r\n 1.1 HELYES\r\n 1.2 HELYES\r\n 2.1 HELYES\r\n"
      " 2.2 HELYES\r\n 1.00000000000000E+0000  1.00000000000000E+0000 \r\n";
  WriteFile(dirs[1] + "/MAXROUTE.grd", stale);

  ToolRun run = Grade(dirs, out_.Path());
  EXPECT_EQ(run.exit_code, 1);
  const std::string reason =
      "checker exit code 106: Runtime error 106 at " + contest_.Path() + "/MAXROUTE.ki2:1:1.";
  EXPECT_EQ(run.err, "not graded: " + dirs[0] + " MAXROUTE: " + reason + "\n" +
                         "not graded: " + dirs[1] + " MAXROUTE: " + reason + "\n");
  for (const std::string& dir : {dirs[0], dirs[1]}) {
    EXPECT_FALSE(Exists(dir + "/MAXROUTE.grd"));
    EXPECT_EQ(ReadFile(dir + "/MAXROUTE.grd.failed"), reason + "\n");
  }
  EXPECT_TRUE(Exists(dirs[2] + "/MAXROUTE.grd"));
  EXPECT_FALSE(Exists(dirs[2] + "/MAXROUTE.grd.failed"));
  EXPECT_NE(run.out.find("\nProblems for the jury:\n  not graded: 2 tasks, c00 MAXROUTE (" +
                         reason + "); c01 MAXROUTE (" + reason + ")\nStandings: "),
            std::string::npos)
      << run.out;
  EXPECT_EQ(ReadFile(out_ / "standings.csv"),
            "place,contestant,ANSWERS,MAXROUTE,total,incomplete\r\n"
            "1,c01,1,not graded,1,yes\r\n"
            "1,c02,1,0,1,no\r\n"
            "3,c00,0,not graded,0,yes\r\n");
  std::string html = fixtures::PageWithParts(out_.Path());
  EXPECT_NE(html.find("not graded: <span class=\"reason\">" + reason), std::string::npos);

  // Mended jury data, graded again: the failure records give way to grade files.
  WriteFile(contest_ / "MAXROUTE.ki2", "12\r\n");
  ToolRun again = Grade(dirs, out_.Path());
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_FALSE(Exists(dirs[0] + "/MAXROUTE.grd.failed"));
  EXPECT_EQ(ReadFile(out_ / "standings.csv"), ExpectedCsv(batch_));
}

// Every jury or runner problem is summed up at the end, grouped by kind with the first places
// it was met; a "TEST ERROR" anywhere makes the exit code say so, though everything was graded.
TEST_F(GradeCommand, EndsWithTheJurysProblemsAndTheirExitCode) {
  std::vector<std::string> dirs = WriteBatch(5);
  fs::remove(contest_ / "MAXROUTE.be2");
  fs::remove(dirs[1] + "/ANSWERS.st2");
  fs::remove(dirs[2] + "/ANSWERS.exe");
  // c04's program did not compile; c03's first route could not be run by the runner.
  fs::remove(dirs[4] + "/ANSWERS.exe");
  WriteFile(dirs[4] + "/ANSWERS.compile.log", "ANSWERS.cpp:1:1: error: expected declaration\n");
  WriteFile(dirs[3] + "/MAXROUTE.st1", fixtures::TimeRecord(0, -4));
  fs::remove(dirs[3] + "/MAXROUTE.ki1");
  // (c02 wrote no route, and a missing output is found before a missing test input.)
  ToolRun run = Grade(dirs, out_.Path());
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.err, "");
  // The console names the log as the working directory was named; the page links it from
  // its own directory.
  const std::string log = dirs[4] + "/ANSWERS.compile.log";
  const std::string link = fs::relative(log, out_.Path()).generic_string();
  const std::string summary = run.out.substr(run.out.find('\n') + 1);
  EXPECT_EQ(summary,
            "Problems for the jury:\n"
            "  \"TEST ERROR: Test input not found\": 4 tests, first c00 MAXROUTE test 2; c01 "
            "MAXROUTE test 2; c03 MAXROUTE test 2\n"
            "  \"TEST ERROR: Time file not found\": 1 test, c01 ANSWERS test 2\n"
            "  the runner could not run the program (sandbox failure): 1 test, c03 MAXROUTE test "
            "1\n"
            "  did not compile: 1 task, c04 ANSWERS (" +
                log +
                ")\n"
                "  no contestant's program: 1 task, c02 ANSWERS\n"
                "Standings: " +
                out_.Path() + "/standings.csv, " + out_.Path() + "/standings.html, " + out_.Path() +
                "/tests.csv, " + out_.Path() + "/results.json\n");
  // The page links the compiler's messages and names the runner's status.
  const std::string html = fixtures::PageWithParts(out_.Path());
  EXPECT_NE(html.find("<a class=\"compile-log\" href=\"" + link + "\">"), std::string::npos);
  EXPECT_NE(html.find(">sandbox failure<br><span class=\"verdict runner-failure\">"),
            std::string::npos);

  // Mended, the same contest is clean and says nothing more.
  WriteFile(contest_ / "MAXROUTE.be2", "2\r\n1 1 5\r\n2 2 7\r\n");
  WriteFile(dirs[1] + "/ANSWERS.st2", fixtures::TimeRecord(2));
  WriteFile(dirs[2] + "/ANSWERS.exe", "");
  WriteFile(dirs[4] + "/ANSWERS.exe", "");
  WriteFile(dirs[3] + "/MAXROUTE.st1", fixtures::TimeRecord(20));
  WriteFile(dirs[3] + "/MAXROUTE.ki1", "12\r\n1 2\r\n");
  ToolRun clean = Grade(dirs, out_.Path());
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.out.find("Problems"), std::string::npos) << clean.out;
}

// Each correct question earns its maximum from verseny.dat, a wrong one nothing: in the CSV,
// the totals and the page's cells.
TEST_F(GradeCommand, QuestionsEarnTheirMaximum) {
  WriteFile(contest_ / "verseny.dat",
            "2\r\n"
            "ANSWERS\r\n5\r\n3\r\n1\r\n2 3 5\r\n"
            "MAXROUTE\r\n5\r\n2\r\n2\r\n1 10\r\n4 20\r\n");
  // c03: ANSWERS tests 1 and 2 right (2 + 3), routes right (1 + 10 + 4 + 20);
  // c04: ANSWERS test 3 right (5), bad steps: the route's points only (1 + 10).
  std::vector<std::string> dirs = WriteBatch(5);
  ToolRun run = Grade({dirs[3], dirs[4]}, out_.Path());
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(out_ / "standings.csv"),
            "place,contestant,ANSWERS,MAXROUTE,total,incomplete\r\n"
            "1,c03,5,35,40,no\r\n"
            "2,c04,5,11,16,no\r\n");
  const std::string html = fixtures::PageWithParts(out_.Path());
  EXPECT_NE(html.find(">20 / 20</td>"), std::string::npos);
  EXPECT_NE(html.find(" short\">0 / 20</td>"), std::string::npos);
}

TEST_F(GradeCommand, TaskWithoutProgramIsNotGraded) {
  std::vector<std::string> dirs = WriteBatch(1);
  fs::remove(contest_ / "MAXROUTE");
  WriteFile(dirs[0] + "/MAXROUTE.grd", "forged");
  ToolRun run = Grade(dirs, out_.Path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("not graded: " + dirs[0] +
                         " MAXROUTE: no checker for task MAXROUTE in the contest directory: no "
                         "program installed\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(Exists(dirs[0] + "/MAXROUTE.grd"));
  EXPECT_EQ(ReadFile(out_ / "standings.csv"),
            "place,contestant,ANSWERS,MAXROUTE,total,incomplete\r\n1,c00,0,not graded,0,yes\r\n");
}

// The jobs of another host, then the collection: the same standings as one grade run.
TEST_F(GradeCommand, JobsThenStandingsGiveTheGradeStandings) {
  std::vector<std::string> dirs = WriteBatch(6);
  WriteFile(contest_ / "ANSWERS.be3", "title\r\nthree\r\n");
  for (const std::string& dir : dirs) {
    EXPECT_EQ(RunTool({"job", contest_.Path(), "MAXROUTE", dir}).exit_code, 0);
    ToolRun failing = RunTool({"job", contest_.Path(), "answers", dir});
    EXPECT_EQ(failing.exit_code, 1);
    EXPECT_EQ(failing.err, "not graded: " + dir +
                               " ANSWERS: checker exit code 106: Runtime error 106 at " +
                               contest_.Path() + "/ANSWERS.be3:2:1.\n");
  }
  std::vector<std::string> arguments = {"standings", contest_.Path()};
  arguments.insert(arguments.end(), dirs.begin(), dirs.end());
  arguments.insert(arguments.end(), {"--output", out_ / "collected"});
  ToolRun collected = RunTool(arguments);
  EXPECT_EQ(collected.exit_code, 1);
  ToolRun graded = Grade(dirs, out_ / "graded");
  EXPECT_EQ(graded.exit_code, 1);
  EXPECT_EQ(collected.err, graded.err);

  EXPECT_EQ(ReadFile(out_ / "collected/standings.csv"), ReadFile(out_ / "graded/standings.csv"));
  EXPECT_EQ(WithoutTimeMade(fixtures::PageWithParts(out_ / "collected")),
            WithoutTimeMade(fixtures::PageWithParts(out_ / "graded")));
  EXPECT_NE(ReadFile(out_ / "graded/standings.csv").find(",c00,not graded,4,4,yes\r\n"),
            std::string::npos);
}

TEST_F(GradeCommand, SummaryLineCountsInWords) {
  std::vector<std::string> dirs = WriteBatch(1);
  ToolRun run = RunTool({"standings", contest_.Path(), dirs[0], "--output", out_.Path()});
  EXPECT_EQ(run.out.substr(0, run.out.find(" in ")), "Collected 1 working directory, 2 tasks");
}

TEST_F(GradeCommand, StandingsRefuseWhatIsNoGradeFile) {
  std::vector<std::string> dirs = WriteBatch(1);
  WriteFile(dirs[0] + "/ANSWERS.grd", "  1  1  1\r\n 1.1 HELYES\r\n");
  fs::create_symlink(contest_ / "MAXROUTE.ki1", dirs[0] + "/MAXROUTE.grd");
  ToolRun run = RunTool({"standings", contest_.Path(), dirs[0], "--output", out_.Path()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "not graded: " + dirs[0] +
                " ANSWERS: grade file not as written: no message line for test 2, question 1\n"
                "not graded: " +
                dirs[0] + " MAXROUTE: grade file not as written: a symbolic link\n");
}

// Installs a shell script as the task's program in place of its checker: what a grade file
// can be when a checker ends with exit code 0 and something else got to its name first.
void InstallScript(const std::string& path, const std::string& body) {
  fs::remove(path);
  WriteFile(path, "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms(0755));
}

// The ANSWERS grade file of three correct tests, as printf writes it.
constexpr const char* kFullMarks =
    "printf '  1  1  1\\r\\n 1.1 HELYES\\r\\n 2.1 HELYES\\r\\n 3.1 HELYES\\r\\n"
    " 1.00000000000000E+0000  1.00000000000000E+0000  1.00000000000000E+0000 \\r\\n'";

// Only a regular file with one link, owned by the user that ran the checker and laid out with
// the points a checker writes, is graded; anything else is not, with the reason. `grade` reads
// it as the checker ends, `standings` collecting later applies the same tests.
TEST_F(GradeCommand, GradeFileNotAsWrittenIsNotGraded) {
  struct Case {
    const char* name;
    std::string script;
    std::string reason;  // empty: graded
  };
  const std::string full = kFullMarks;
  std::vector<Case> cases = {
      {"as_written", full + " > ANSWERS.grd", ""},
      {"points_no_checker_writes",
       "printf '999999999\\r\\n 1.1 HELYES\\r\\n 2.1 HELYES\\r\\n 3.1 HELYES\\r\\n"
       " 1.00000000000000E+0000  1.00000000000000E+0000  1.00000000000000E+0000 \\r\\n'"
       " > ANSWERS.grd",
       "points of test 1, question 1 are \"999\", not 0 or 1"},
      {"points_line_of_signs", "printf -- '-9-99-99\\r\\n' > ANSWERS.grd",
       "points line of question 1 is not 3 fields of 3 bytes"},
      {"symbolic_link", full + " > forged; ln -s forged ANSWERS.grd", "a symbolic link"},
      {"hard_link", full + " > ANSWERS.grd; ln ANSWERS.grd forged", "2 links to one file"},
      {"fifo", "mkfifo ANSWERS.grd", "not a regular file"},
  };
  if (::geteuid() == 0) {
    cases.push_back({"owned_by_another_user", full + " > ANSWERS.grd; chown 65534 ANSWERS.grd",
                     "owned by user 65534, not 0 who ran the checker"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    batch_.clear();
    fs::remove_all(work_.Path());
    std::vector<std::string> dirs = WriteBatch(1);
    InstallScript(contest_ / "ANSWERS", c.script);
    const std::string line =
        c.reason.empty()
            ? ""
            : "not graded: " + dirs[0] + " ANSWERS: grade file not as written: " + c.reason + "\n";
    ToolRun graded = Grade(dirs, out_.Path());
    EXPECT_EQ(graded.exit_code, c.reason.empty() ? 0 : 1);
    EXPECT_EQ(graded.err, line);
    EXPECT_EQ(ReadFile(out_ / "standings.csv"),
              "place,contestant,ANSWERS,MAXROUTE,total,incomplete\r\n1,c00," +
                  std::string(c.reason.empty() ? "3,4,7,no" : "not graded,4,4,yes") + "\r\n");
    if (!c.reason.empty()) {
      EXPECT_EQ(ReadFile(dirs[0] + "/ANSWERS.grd.failed"),
                "grade file not as written: " + c.reason + "\n");
    }
    // Collected afresh, with the failure record gone: the same tests, the same reason.
    fs::remove(dirs[0] + "/ANSWERS.grd.failed");
    ToolRun collected = RunTool({"standings", contest_.Path(), dirs[0], "--output", out_.Path()});
    EXPECT_EQ(collected.exit_code, c.reason.empty() ? 0 : 1);
    EXPECT_EQ(collected.err, line);
  }
}

// A grade file replaced after its checker ended, here by the next job in the same directory,
// is not what is counted: each is read the moment its own checker ends.
TEST_F(GradeCommand, GradeFileReadAsItsCheckerEnds) {
  std::vector<std::string> dirs = WriteBatch(1);  // c00: no answer right
  InstallScript(contest_ / "MAXROUTE",
                std::string(kFullMarks) +
                    " > ANSWERS.grd\n"
                    "printf '  0  0\\r\\n  0  0\\r\\n 1.1 \\r\\n 1.2 \\r\\n 2.1 \\r\\n 2.2 \\r\\n"
                    " 1.00000000000000E+0000  1.00000000000000E+0000 \\r\\n' > MAXROUTE.grd");
  ToolRun run = Grade(dirs, out_.Path(), {"-j1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(out_ / "standings.csv"),
            "place,contestant,ANSWERS,MAXROUTE,total,incomplete\r\n1,c00,0,0,0,no\r\n");
}

// Links planted in the output directory, at the standings' own names and at the temporary
// names an earlier writer used (the name plus ".tmp-" and the process id), are replaced and
// their target is left as it was. Collected in this process, so its id is the writer's.
TEST_F(GradeCommand, StandingsWriteThroughNoPlantedLink) {
  std::vector<std::string> dirs = WriteBatch(2);
  ASSERT_EQ(Grade(dirs, out_ / "first").exit_code, 0);
  const std::string victim = work_ / "victim";
  WriteFile(victim, "keep");
  fs::create_directories(out_ / "second");
  for (const char* name : {"standings.csv", "standings.html"}) {
    const std::string path = out_ / "second/" + name;
    fs::create_symlink(victim, path);
    fs::create_symlink(victim, path + ".tmp-" + std::to_string(::getpid()));
  }
  GradeOptions options;
  options.contest_dir = contest_.Path();
  options.work_dirs = dirs;
  options.output_dir = out_ / "second";
  options.run_jobs = false;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunGrade(options), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadFile(victim), "keep");
  for (const char* name : {"standings.csv", "standings.html"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out_ / "second/" + name))) << name;
  }
  // The page records when it was made, so only the CSV compares byte for byte.
  EXPECT_EQ(ReadFile(out_ / "second/standings.csv"), ReadFile(out_ / "first/standings.csv"));
  EXPECT_EQ(ReadFile(out_ / "second/standings.html").substr(0, 15), "<!DOCTYPE html>");
}

// Standings that cannot be put in place are no standings: the command says which file and why,
// and leaves nothing half-written beside it.
TEST_F(GradeCommand, StandingsThatCannotBeWrittenSayWhy) {
  std::vector<std::string> dirs = WriteBatch(1);
  fs::create_directories(out_ / "standings.csv");
  ToolRun run = Grade(dirs, out_.Path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "contest: cannot write " + (out_ / "standings.csv") +
                         ": access denied (no permission, read-only, or a directory)\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out_.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{kRunManifestName, "standings.csv"}));
}

// Working directories named like options, graded from a glob: after "--" they are operands.
// Without it, "--output" takes the next directory as the output, which is a working
// directory and refused before anything is graded.
TEST_F(GradeCommand, DirectoriesNamedLikeOptions) {
  for (const char* name : {"--output", "-j1", "alice"}) {
    fixtures::WriteAnswersContestant(work_ / name, {true, true, true});
  }
  ToolRun ended =
      RunTool({"grade", "--output", out_.Path(), "--", contest_.Path(), "--output", "-j1", "alice"},
              work_.Path());
  EXPECT_EQ(ended.exit_code, 0) << ended.err;
  const std::string csv = ReadFile(out_ / "standings.csv");
  for (const char* row : {"'--output,3,", "'-j1,3,", "alice,3,"}) {
    EXPECT_NE(csv.find(std::string("\n1,") + row), std::string::npos) << row << "\n" << csv;
  }

  ToolRun taken = RunTool({"grade", contest_.Path(), "--output", "-j1", "alice"}, work_.Path());
  EXPECT_EQ(taken.exit_code, 2);
  EXPECT_EQ(taken.err,
            "contest grade: the output directory -j1 is or lies in a working directory (" +
                work_ /
                    "-j1 holds a contestant's files); name another with --output (and if a "
                    "directory named "
                    "--output came before it in a list of directories, end the options with -- "
                    "before the "
                    "list)\n");
  // Without --output the standings would go into the current directory.
  ToolRun here = RunTool({"standings", contest_.Path(), "."}, work_ / "alice");
  EXPECT_EQ(here.exit_code, 2);
  EXPECT_EQ(here.err.substr(0, here.err.find(';')),
            "contest standings: the output directory . is or lies in the working directory .");
  EXPECT_FALSE(Exists(work_ / "-j1/standings.csv"));
  EXPECT_FALSE(Exists(work_ / "alice/ANSWERS.grd.failed"));
}

// The standings go neither into the contest directory nor into a working directory, nor below
// either, whatever path names them.
TEST_F(GradeCommand, RefusesAnOutputInTheContestOrAWorkingDirectory) {
  std::vector<std::string> dirs = WriteBatch(3);
  dirs.pop_back();  // c02, not named
  fs::create_symlink(dirs[1], work_ / "link");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {contest_.Path(), "the contest directory"},
      {contest_ / "results/new", "the contest directory"},
      {dirs[0], "the working directory " + dirs[0]},
      {dirs[0] + "/../c00/./sub", "the working directory " + dirs[0]},
      {work_ / "link/results", "the working directory " + dirs[1]},
      {work_ / "c01/../c02", "a working directory (" + work_ / "c02 holds a contestant's files)"},
  };
  for (const auto& [output, refused] : cases) {
    ToolRun run = Grade(dirs, output);
    EXPECT_EQ(run.exit_code, 2) << output;
    EXPECT_NE(run.err.find("is or lies in " + refused + ";"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(dirs[0] + "/ANSWERS.grd")) << output;
  }
}

// MAXROUTE's program in `contest_dir` becomes a checker that leaves a half-written grade file,
// records its process id in "sleeper", says "started" into the FIFO "started" and sleeps.
void InstallSleepingChecker(const std::string& contest_dir) {
  const std::string started = contest_dir + "/started";
  ASSERT_EQ(::mkfifo(started.c_str(), 0600), 0);
  InstallScript(contest_dir + "/MAXROUTE", "printf half > MAXROUTE.grd.tmp-Ab12Cd\necho $$ > \"" +
                                               contest_dir + "/sleeper\"\necho started > \"" +
                                               started + "\"\nexec sleep 1000");
}

// Runs the tool, waits until the sleeping checker has begun (a minute bounds the wait for a
// tool that never gets there), sends SIGINT and returns how the tool ended (-1: not by exit)
// and its standard error.
ToolRun RunInterrupted(const std::vector<std::string>& arguments, const std::string& contest_dir) {
  TempDir capture;
  process::Launch launch;
  launch.argv = {CONTEST_TOOL};
  launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
  launch.output = process::Sink::kNull;
  launch.errors = process::Sink::kFile;
  launch.errors_file = capture / "err";
  launch.on_started = [&](pid_t tool) {
    int fifo = ::open((contest_dir + "/started").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    pollfd ready = {fifo, POLLIN, 0};
    char line[16] = {};
    if (fifo >= 0 && ::poll(&ready, 1, 60000) == 1) {
      EXPECT_EQ(::read(fifo, line, sizeof line - 1), 8);
    }
    if (fifo >= 0) ::close(fifo);
    EXPECT_STREQ(line, "started\n");
    EXPECT_EQ(::kill(tool, SIGINT), 0);
  };
  process::Result result = process::RunProcess(launch);
  ToolRun run;
  if (result.end == process::Result::End::kExited) run.exit_code = result.exit_code;
  run.err = ReadFile(capture / "err");
  return run;
}

// Ctrl-C while a checker runs: the tool stops it with its whole group, removes what it left
// half-done, writes no standings and names the jobs that did not finish. Only the task whose
// checker changed is graded again. `standings` into the same directory then sums no grade
// file whose checker changed since it was graded, and says why; into a new directory, the
// grade files of the task that did not change are summed, whatever their age.
TEST_F(GradeCommand, InterruptedGradeLeavesNoMixedStandings) {
  std::vector<std::string> dirs = WriteBatch(3);
  ASSERT_EQ(Grade(dirs, out_.Path()).exit_code, 0);
  const std::string earlier_csv = ReadFile(out_ / "standings.csv");

  InstallSleepingChecker(contest_.Path());
  ToolRun run = RunInterrupted(
      {"grade", "-j1", "--output", out_.Path(), "--", contest_.Path(), dirs[0], dirs[1], dirs[2]},
      contest_.Path());
  EXPECT_EQ(run.exit_code, 130);
  EXPECT_EQ(run.err,
            "contest: interrupted (signal 2): no standings written; 3 jobs did not finish:\n"
            "  " +
                dirs[0] + " MAXROUTE\n  " + dirs[1] + " MAXROUTE\n  " + dirs[2] + " MAXROUTE\n");
  const pid_t sleeper = std::stoi(ReadFile(contest_ / "sleeper"));
  EXPECT_EQ(::kill(sleeper, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(Exists(dirs[0] + "/MAXROUTE.grd.tmp-Ab12Cd"));
  EXPECT_FALSE(Exists(dirs[0] + "/MAXROUTE.grd"));
  EXPECT_EQ(ReadFile(out_ / "standings.csv"), earlier_csv);

  ToolRun collected = RunTool(
      {"standings", "--output", out_.Path(), "--", contest_.Path(), dirs[0], dirs[1], dirs[2]});
  EXPECT_EQ(collected.exit_code, 1);
  const std::string changed =
      " MAXROUTE: out of date: the checker MAXROUTE changed since it was "
      "graded\n";
  EXPECT_EQ(collected.err,
            "not graded: " + dirs[0] +
                " MAXROUTE: grading was interrupted before the checker ended\n"
                "not graded: " +
                dirs[1] + changed + "not graded: " + dirs[2] + changed +
                "contest standings: 2 results are out of date and not summed; to bring them up "
                "to date:\n  contest grade --task MAXROUTE --output " +
                out_.Path() + " " + contest_.Path() + " " + dirs[1] + " " + dirs[2] + "\n");

  // Where the standings go, and how old the contest's files are, makes no difference.
  fs::last_write_time(contest_ / "verseny.dat",
                      fs::file_time_type::clock::now() + std::chrono::hours(1));
  ToolRun aged = RunTool({"standings", "--output", out_ / "fresh", "--", contest_.Path(), dirs[0]});
  EXPECT_EQ(aged.exit_code, 1);
  EXPECT_EQ(aged.err, "not graded: " + dirs[0] +
                          " MAXROUTE: grading was interrupted before the checker ended\n");
  EXPECT_EQ(ReadFile(out_ / "fresh/standings.csv"),
            "place,contestant,ANSWERS,MAXROUTE,total,incomplete\r\n1,c00,0,not graded,0,yes\r\n");
}

// After a grade run, a task regraded by hand with `contest job` is summed by `standings` into
// that run's output directory and into a new one alike: its record says what it was made
// from. A grade file forged in its place, however old it looks, is not summed, and the reason
// says what changed and what to do.
TEST_F(GradeCommand, StandingsAfterARegradeByHand) {
  std::vector<std::string> dirs = WriteBatch(2);
  ASSERT_EQ(Grade(dirs, out_.Path()).exit_code, 0);
  const std::string graded_csv = ReadFile(out_ / "standings.csv");
  ASSERT_EQ(RunTool({"job", contest_.Path(), "ANSWERS", dirs[0]}).exit_code, 0);
  ToolRun regraded =
      RunTool({"standings", "--output", out_.Path(), "--", contest_.Path(), dirs[0], dirs[1]});
  EXPECT_EQ(regraded.exit_code, 0) << regraded.err;
  EXPECT_EQ(ReadFile(out_ / "standings.csv"), graded_csv);

  const std::string grade_file = dirs[1] + "/ANSWERS.grd";
  std::string forged = ReadFile(grade_file);
  ASSERT_EQ(forged.substr(0, 11), "  1  0  0\r\n");
  forged.replace(0, 11, "  1  1  1\r\n");
  const auto graded_at = fs::last_write_time(grade_file);
  WriteFile(dirs[1] + "/planted", forged);
  fs::last_write_time(dirs[1] + "/planted", graded_at - std::chrono::hours(1));
  fs::rename(dirs[1] + "/planted", grade_file);
  for (const std::string& output : {out_.Path(), out_ / "fresh"}) {
    ToolRun collected =
        RunTool({"standings", "--output", output, "--", contest_.Path(), dirs[0], dirs[1]});
    EXPECT_EQ(collected.exit_code, 1);
    EXPECT_EQ(collected.err,
              "not graded: " + dirs[1] +
                  " ANSWERS: out of date: ANSWERS.grd changed since it was graded\n"
                  "contest standings: 1 result is out of date and not summed; to bring them up to "
                  "date:\n  contest grade --task ANSWERS --output " +
                  output + " " + contest_.Path() + " " + dirs[1] + "\n");
  }
  // As it says: graded again, the pair is summed as before.
  ASSERT_EQ(Grade({dirs[1]}, out_.Path(), {"--task", "ANSWERS"}).exit_code, 0);
  EXPECT_EQ(ReadFile(out_ / "standings.csv"), graded_csv);
}

// The same for one job alone: its checker's group stopped, nothing half-done left.
TEST_F(GradeCommand, InterruptedJobStopsItsChecker) {
  std::vector<std::string> dirs = WriteBatch(1);
  InstallSleepingChecker(contest_.Path());
  ToolRun run =
      RunInterrupted({"job", "--", contest_.Path(), "MAXROUTE", dirs[0]}, contest_.Path());
  EXPECT_EQ(run.exit_code, 130);
  EXPECT_EQ(run.err, "contest: interrupted (signal 2): " + dirs[0] + " MAXROUTE did not finish\n");
  EXPECT_EQ(::kill(std::stoi(ReadFile(contest_ / "sleeper")), 0), -1);
  EXPECT_FALSE(Exists(dirs[0] + "/MAXROUTE.grd.tmp-Ab12Cd"));
  EXPECT_EQ(ReadFile(dirs[0] + "/MAXROUTE.grd.failed"),
            "grading was interrupted before the checker ended\n");
}

TEST_F(GradeCommand, RefusesOneDirectoryTwice) {
  std::vector<std::string> dirs = WriteBatch(2);
  ToolRun twice = Grade({dirs[0], dirs[1], work_ / "./c00/"}, out_.Path());
  EXPECT_EQ(twice.exit_code, 2);
  EXPECT_NE(twice.err.find("are the same directory"), std::string::npos) << twice.err;
  EXPECT_FALSE(Exists(dirs[0] + "/ANSWERS.grd"));

  ToolRun missing = Grade({work_ / "nobody"}, out_.Path());
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.err,
            "contest grade: working directory " + work_ / "nobody" + ": no such directory\n");
  ToolRun file = Grade({dirs[0] + "/ANSWERS.ki1"}, out_.Path());
  EXPECT_EQ(file.exit_code, 2);
  EXPECT_EQ(file.err,
            "contest grade: working directory " + dirs[0] + "/ANSWERS.ki1: not a directory\n");
  // Each command names itself.
  ToolRun collect =
      RunTool({"standings", "--output", out_.Path(), contest_.Path(), work_ / "nobody"});
  EXPECT_EQ(collect.exit_code, 2);
  EXPECT_EQ(collect.err,
            "contest standings: working directory " + work_ / "nobody" + ": no such directory\n");
  ToolRun one = RunTool({"job", contest_.Path(), "ANSWERS", work_ / "nobody"});
  EXPECT_EQ(one.exit_code, 2);
  EXPECT_EQ(one.err,
            "contest job: working directory " + work_ / "nobody" + ": no such directory\n");
  ToolRun no_task = RunTool({"job", contest_.Path(), "NOTASK", dirs[0]});
  EXPECT_EQ(no_task.exit_code, 2);
  EXPECT_EQ(no_task.err, "contest: verseny.dat has no task NOTASK (its tasks: ANSWERS MAXROUTE)\n");
}

// What a contestant may do to the files of a working directory once it is graded, the times
// set back to before the grading: no such file makes the stale result count, since each is
// held to the record of what the grade was made from, by content; and that record is kept
// where the contestant cannot write, for grading leaves nothing in the working directory but
// the grade files.
TEST_F(GradeCommand, NoChangedFileCountsHoweverOldItLooks) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written into c00
    const char* why;
  };
  const Case cases[] = {
      {"a right output", {{"ANSWERS.ki1", "A\r\nB\r\n"}}, "ANSWERS.ki1 changed"},
      {"a faster time record", {{"ANSWERS.st1", fixtures::TimeRecord(0)}}, "ANSWERS.st1 changed"},
      {"a run record", {{"ANSWERS.run1", "cpu-ms 1\n"}}, "ANSWERS.run1 is new"},
      {"another program", {{"ANSWERS.exe", "#!/bin/sh\n"}}, "ANSWERS.exe changed"},
      {"full marks",
       {{"ANSWERS.grd",
         "  1  1  1\r\n 1.1 HELYES\r\n 2.1 HELYES\r\n 3.1 HELYES\r\n"
         " 1.00000000000000E+0000  1.00000000000000E+0000  "
         "1.00000000000000E+0000 \r\n"}},
       "ANSWERS.grd changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    const std::string dir = work / "c00";
    WriteBatchContestant(work.Path(), 0);
    std::vector<std::string> before;
    for (const auto& entry : fs::directory_iterator(dir)) before.push_back(entry.path());
    ASSERT_EQ(Grade({dir}, out_ / c.name).exit_code, 0);
    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(dir)) after.push_back(entry.path());
    before.insert(before.end(), {dir + "/ANSWERS.grd", dir + "/MAXROUTE.grd"});
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    const auto graded_at = fs::last_write_time(dir + "/ANSWERS.grd");
    for (const auto& [name, bytes] : c.files) {
      WriteFile(dir + "/" + name, bytes);
      fs::last_write_time(dir + "/" + name, graded_at - std::chrono::hours(1));
    }
    ToolRun collected = RunTool({"standings", "--output", out_ / c.name, contest_.Path(), dir});
    EXPECT_EQ(collected.exit_code, 1);
    EXPECT_EQ(collected.err.substr(0, collected.err.find('\n') + 1),
              "not graded: " + dir + " ANSWERS: out of date: " + c.why + " since it was graded\n");
    EXPECT_NE(ReadFile(out_ / (std::string(c.name) + "/standings.csv")).find(",c00,not graded,4,"),
              std::string::npos);
  }
}

// A jury file changed after grading: the standings never sum the grades made from the old one,
// say which file changed and what to type; once graded again, the standings are right.
TEST_F(GradeCommand, AChangedJuryFileIsNeverSummedFromTheOldGrade) {
  std::vector<std::string> dirs = WriteBatch(3);
  ASSERT_EQ(Grade(dirs, out_.Path()).exit_code, 0);
  ASSERT_EQ(ReadFile(out_ / "standings.csv"), ExpectedCsv(batch_));
  // Every contestant's route of test 2 is now wrong: its expected value is 13.
  WriteFile(contest_ / "MAXROUTE.ki2", "13\r\n");
  ToolRun collected = RunTool(
      {"standings", "--output", out_.Path(), "--", contest_.Path(), dirs[0], dirs[1], dirs[2]});
  EXPECT_EQ(collected.exit_code, 1);
  std::string refused;
  for (const std::string& dir : dirs) {
    refused += "not graded: " + dir +
               " MAXROUTE: out of date: the jury's MAXROUTE.ki2 changed since it was graded\n";
  }
  EXPECT_EQ(collected.err, refused +
                               "contest standings: 3 results are out of date and not summed; to "
                               "bring them up to date:\n  contest grade --task MAXROUTE --output " +
                               out_.Path() + " " + contest_.Path() + " " + dirs[0] + " " + dirs[1] +
                               " " + dirs[2] + "\n");
  EXPECT_NE(ReadFile(out_ / "standings.csv").find(",c00,0,not graded,0,yes\r\n"),
            std::string::npos);

  ASSERT_EQ(Grade(dirs, out_.Path()).exit_code, 0);
  for (BatchContestant& contestant : batch_) contestant.maxroute /= 2;  // test 1 only
  EXPECT_EQ(ReadFile(out_ / "standings.csv"), ExpectedCsv(batch_));
}

}  // namespace
}  // namespace contest
