/*
 * Checks the console parsing on literal strings and the running of programs on small shell scripts
 * written to temporary directories. The scripts stand in for checkers, so each way a run can end
 * is produced by a real process. The last test also follows a background process beyond the end of
 * the run that started it.
 */
#include "tools/contest/grading/checker_run.h"

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <optional>

#include <gtest/gtest.h>

#include "tests/support/child_end.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::TempDir;
using fixtures::WriteFile;

// The error line comes second, after another message, so the search has to go past the first line
// and its CR LF.
TEST(RuntimeErrorLine, FindsTheLineAndItsPlace) {
  std::optional<RuntimeErrorLine> error = FindRuntimeError(
      "Testlib error:Test input not found\r\n"
      "Runtime error 106 at /contest/ROUTE.be3:4:9.\r\n");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "Runtime error 106 at /contest/ROUTE.be3:4:9.");
  EXPECT_EQ(error->code, 106);
  EXPECT_EQ(error->location, "/contest/ROUTE.be3:4:9");
  EXPECT_EQ(error->file, "/contest/ROUTE.be3");
  EXPECT_EQ(error->line, 4);
  EXPECT_EQ(error->column, 9);
}

// The code and location are still read when the location is no path:line:column: the first has no
// colons, the second ends in a letter where a column belongs, the third has one number only. "005"
// also shows that leading zeros are accepted and read as 5.
TEST(RuntimeErrorLine, PlacesThatAreNoFilePositions) {
  struct Case {
    const char* console;
    int code;
    const char* location;
  };
  const Case cases[] = {
      {"Runtime error 005 at create ROUTE.grd.\r\n", 5, "create ROUTE.grd"},
      {"Runtime error 201 at /c/a:b:x.\r\n", 201, "/c/a:b:x"},
      {"Runtime error 201 at /c/T.be1:7.", 201, "/c/T.be1:7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    std::optional<RuntimeErrorLine> error = FindRuntimeError(c.console);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->location, c.location);
    EXPECT_EQ(error->file, "");
  }
}

// The last three come close to matching: one lacks the code, one the closing full stop, and one
// starts with blanks.
TEST(RuntimeErrorLine, IgnoresOtherLines) {
  for (const char* console : {"", "verseny.dat file does not exist\r\n", "Runtime error at x.\r\n",
                              "Runtime error 106 at x\r\n", "  Runtime error 106 at x.\r\n"}) {
    EXPECT_FALSE(FindRuntimeError(console)) << console;
  }
}

// Writes to the same name each time, so a second call with the same directory replaces the script;
// run one before making the next.
std::string Script(const TempDir& dir, std::string_view body) {
  std::string path = dir / "program";
  WriteFile(path, "#!/bin/sh\n" + std::string(body));
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(RunCheckerProgram, RunsInTheWorkingDirectoryWithItsPathAsArgv0) {
  TempDir dir;
  TempDir work;
  // Script and working directory lie in different places, so the output tells the current
  // directory from argv[0]. The line sent to standard error has to arrive last, in the order
  // written.
  CheckerRun run =
      RunCheckerProgram(Script(dir, "pwd\necho \"$0\"\necho oops >&2\nexit 3\n"), work.Path());
  EXPECT_EQ(run.end, CheckerRun::End::kExited);
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.console, work.Path() + "\n" + dir.Path() + "/program\noops\n");
  EXPECT_FALSE(run.Succeeded());
  EXPECT_EQ(DescribeFailure(run), "exit code 3: oops");
}

TEST(RunCheckerProgram, TellsHowARunEnded) {
  TempDir dir;
  TempDir work;
  CheckerRun error_exit = RunCheckerProgram(
      Script(dir, "printf 'Runtime error 106 at /c/T.ki1:1:1.\\r\\n'\nexit 106\n"), work.Path());
  EXPECT_EQ(DescribeFailure(error_exit), "exit code 106: Runtime error 106 at /c/T.ki1:1:1.");

  // The shell kills itself, so the run ends by a signal and has no exit code or console text.
  CheckerRun killed = RunCheckerProgram(Script(dir, "kill -9 $$\n"), work.Path());
  EXPECT_EQ(killed.end, CheckerRun::End::kSignalled);
  EXPECT_EQ(DescribeFailure(killed), "killed by signal 9");

  CheckerRun missing = RunCheckerProgram(dir / "absent", work.Path());
  EXPECT_EQ(missing.end, CheckerRun::End::kNotStarted);
  EXPECT_EQ(missing.start_error, ENOENT);

  // The program exists this time; the missing working directory alone keeps it from starting.
  CheckerRun no_directory = RunCheckerProgram(Script(dir, "exit 0\n"), work / "absent");
  EXPECT_EQ(no_directory.end, CheckerRun::End::kNotStarted);

  CheckerRun fine = RunCheckerProgram(Script(dir, "exit 0\n"), work.Path());
  EXPECT_TRUE(fine.Succeeded());
}

TEST(RunCheckerProgram, LeavesNothingTheCheckerStartedRunning) {
  // The checker's orphans become this process's children, so that the test sees what ended
  // them.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  TempDir dir;
  TempDir work;
  // The script prints the background process's id and exits at once, so the run succeeds while the
  // sleep would go on.
  CheckerRun run = RunCheckerProgram(Script(dir, "sleep 1000 &\necho $!\n"), work.Path());
  EXPECT_TRUE(run.Succeeded());
  const pid_t background = std::stoi(run.console);
  const std::optional<int> status = test_support::WaitForEnd(background);
  ASSERT_TRUE(status) << "the checker's background process was left running";
  // SIGKILL shows that the sleep was killed and did not end by itself.
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
}

}  // namespace
}  // namespace contest
