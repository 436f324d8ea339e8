// A jury's day on real programs, built, run in the sandbox and graded by the real checkers:
// the first pass, a jury file fixed, a contestant run again, a run stopped by Ctrl-C and
// resumed. After every step the standings are, byte for byte, those of a run from scratch of
// the same files in a fresh place; and what a contestant does to the files of a working
// directory never makes a stale or forged result count.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/contest/files/record_store.h"
#include "tools/contest/runner/sandbox.h"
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

constexpr const char* kAnswersRight = "#include <stdio.h>\nint main(void) { puts(\"A\\nB\"); }\n";
constexpr const char* kAnswersWrong = "#include <stdio.h>\nint main(void) { puts(\"A\\nC\"); }\n";
constexpr const char* kAnswersSlow =
    "#include <stdio.h>\n#include <unistd.h>\n"
    "int main(void) { sleep(1); puts(\"A\\nB\"); }\n";
constexpr const char* kRouteRight = "#include <stdio.h>\nint main(void) { puts(\"12\\n1 2\"); }\n";
constexpr const char* kRouteWrong = "#include <stdio.h>\nint main(void) { puts(\"12\\n2 1\"); }\n";

const std::vector<std::string> kContestants = {"anna", "bela", "cili"};

// ANSWERS (three tests, a point each) and MAXROUTE (two tests, two questions), whose second
// expected output says 13 where the right answer is 12: the jury's mistake of the day.
void WriteContest(const fs::path& dir) {
  fs::create_directories(dir);
  WriteFile(dir / "verseny.dat",
            "2\r\n"
            "ANSWERS\r\n5\r\n3\r\n1\r\n1 1 1\r\n"
            "MAXROUTE\r\n5\r\n2\r\n2\r\n1 1\r\n1 1\r\n");
  for (const char* test : {"1", "2", "3"}) {
    WriteFile(dir / (std::string("ANSWERS.be") + test), "two answers\r\n2\r\n");
    WriteFile(dir / (std::string("ANSWERS.ki") + test), "A\r\nB\r\n");
  }
  for (const char* test : {"1", "2"}) {
    WriteFile(dir / (std::string("MAXROUTE.be") + test), "2\r\n1 1 5\r\n2 2 7\r\n");
  }
  WriteFile(dir / "MAXROUTE.ki1", "12\r\n");
  WriteFile(dir / "MAXROUTE.ki2", "13\r\n");
  fs::create_symlink(fixtures::CheckerPath("answers"), dir / "ANSWERS");
  fs::create_symlink(fixtures::CheckerPath("maxroute"), dir / "MAXROUTE");
}

// Which file is at `path`, and when it was last written.
std::pair<ino_t, std::int64_t> Written(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return {info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

// The tool in `root` as a jury runs it there, stopped with a real SIGINT once the file at
// `path` is written anew.
ToolRun RunInterruptedOnce(const std::string& root, const std::vector<std::string>& arguments,
                           const std::string& file) {
  const auto before = Written(file);
  process::Launch launch;
  launch.argv = {CONTEST_TOOL};
  launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
  launch.work_dir = root;
  launch.errors = process::Sink::kCapture;
  launch.timeout = std::chrono::seconds(120);
  launch.on_started = [&](pid_t tool) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((!Exists(file) || Written(file) == before) &&
           std::chrono::steady_clock::now() < deadline) {
      ::usleep(10000);
    }
    ::kill(tool, SIGINT);
  };
  process::Result result = process::RunProcess(launch);
  ToolRun run;
  if (result.end == process::Result::End::kExited) run.exit_code = result.exit_code;
  run.out = std::move(result.output);
  run.err = std::move(result.errors);
  return run;
}

class JuryDay : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(SandboxWorks(why)) << "bubblewrap cannot make its sandbox here (" << why << ")";
    WriteContest(root_ / "contest");
    Source("anna", "ANSWERS.c", kAnswersRight);
    Source("anna", "MAXROUTE.c", kRouteRight);
    Source("bela", "ANSWERS.c", kAnswersRight);
    Source("bela", "MAXROUTE.c", kRouteWrong);
    Source("cili", "ANSWERS.c", kAnswersWrong);
    Source("cili", "MAXROUTE.c", kRouteRight);
  }

  void Source(const std::string& contestant, const std::string& file, const std::string& text) {
    WriteFile(root_ / ("work/" + contestant + "/" + file), text);
  }

  ToolRun Tool(std::vector<std::string> arguments, const std::vector<std::string>& dirs) {
    for (const std::string& dir : dirs) arguments.push_back("work/" + dir);
    return RunTool(arguments, root_.Path());
  }

  // The standings of the same files built, run and graded from scratch in a fresh place: the
  // contest directory as the jury keeps it (not the tool's records) and each contestant's
  // sources.
  std::string FromScratch() {
    TempDir fresh;
    fs::create_directories(fresh / "contest");
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "contest")) {
      if (entry.path().filename() == kRecordStoreName) continue;
      fs::copy(entry.path(), fresh / ("contest/" + entry.path().filename().string()),
               fs::copy_options::copy_symlinks);
    }
    std::vector<std::string> dirs;
    for (const std::string& name : kContestants) {
      fs::create_directories(fresh / ("work/" + name));
      for (const fs::directory_entry& entry : fs::directory_iterator(root_ / ("work/" + name))) {
        if (entry.path().extension() == ".c") {
          fs::copy(entry.path(), fresh / ("work/" + name + "/" + entry.path().filename().string()));
        }
      }
      dirs.push_back("work/" + name);
    }
    std::vector<std::string> build = {"build"};
    build.insert(build.end(), dirs.begin(), dirs.end());
    const ToolRun built = RunTool(build, fresh.Path());
    EXPECT_EQ(built.exit_code, 0) << built.out << built.err;
    std::vector<std::string> run = {"run", "--grade", "--output", "results", "contest"};
    run.insert(run.end(), dirs.begin(), dirs.end());
    const ToolRun ran = RunTool(run, fresh.Path());
    EXPECT_EQ(ran.exit_code, 0) << ran.out << ran.err;
    return ReadFile(fresh / "results/standings.csv");
  }

  std::string Standings() { return ReadFile(root_ / "results/standings.csv"); }

  TempDir root_;
};

TEST_F(JuryDay, EveryStepGivesTheStandingsOfARunFromScratch) {
  // The first pass: build, run, grade.
  ToolRun built = Tool({"build"}, kContestants);
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  ToolRun first = Tool({"run", "--grade", "--output", "results", "contest"}, kContestants);
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  const std::string before_fix = Standings();
  EXPECT_EQ(before_fix, FromScratch());
  EXPECT_EQ(Tool({"status", "contest"}, kContestants).exit_code, 0);

  // The jury fixes its expected output: only MAXROUTE is out of date, and said to be.
  WriteFile(root_ / "contest/MAXROUTE.ki2", "12\r\n");
  ToolRun status = Tool({"status", "--output", "results", "contest"}, kContestants);
  EXPECT_EQ(status.exit_code, 1);
  const std::string stale = ": out of date: the jury's MAXROUTE.ki2 changed since it was graded\n";
  EXPECT_EQ(status.out,
            "work/anna ANSWERS: up to date\nwork/anna MAXROUTE" + stale +
                "work/bela ANSWERS: up to date\nwork/bela MAXROUTE" + stale +
                "work/cili ANSWERS: up to date\nwork/cili MAXROUTE" + stale +
                "3 of 6 pairs up to date; to bring the others up to date:\n"
                "  contest grade --task MAXROUTE --output results contest work/anna work/bela "
                "work/cili\n");
  ToolRun refused = Tool({"standings", "--output", "results", "contest"}, kContestants);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("not graded: work/anna MAXROUTE: out of date: the jury's "
                             "MAXROUTE.ki2 changed since it was graded\n"),
            std::string::npos)
      << refused.err;
  const auto answers_graded = Written(root_ / "work/anna/ANSWERS.grd");
  const auto route_graded = Written(root_ / "work/anna/MAXROUTE.grd");
  ToolRun regraded = Tool({"grade", "--output", "results", "contest"}, kContestants);
  EXPECT_EQ(regraded.exit_code, 0) << regraded.err;
  EXPECT_EQ(Written(root_ / "work/anna/ANSWERS.grd"), answers_graded) << "graded again";
  EXPECT_NE(Written(root_ / "work/anna/MAXROUTE.grd"), route_graded) << "not graded again";
  const std::string after_fix = Standings();
  EXPECT_NE(after_fix, before_fix);
  EXPECT_EQ(after_fix, FromScratch());

  // One contestant mends a program and is run again: merged into the full standings.
  Source("bela", "MAXROUTE.c", kRouteRight);
  ToolRun built_bela = Tool({"build"}, {"bela"});
  ASSERT_EQ(built_bela.exit_code, 0) << built_bela.out << built_bela.err;
  ToolRun bela = Tool({"status", "contest"}, {"bela"});
  EXPECT_EQ(bela.out.substr(0, bela.out.find("1 of")),
            "work/bela ANSWERS: up to date\nwork/bela MAXROUTE: out of date: MAXROUTE.exe "
            "changed since the run\n");
  ToolRun rerun =
      Tool({"run", "--task", "MAXROUTE", "--grade", "--output", "results", "contest"}, {"bela"});
  EXPECT_EQ(rerun.exit_code, 0) << rerun.out << rerun.err;
  EXPECT_NE(Standings(), after_fix);
  EXPECT_EQ(Standings(), FromScratch());

  // A run stopped by Ctrl-C as its second test runs, then resumed: the first test is kept.
  Source("cili", "ANSWERS.c", kAnswersSlow);
  ToolRun built_cili = Tool({"build"}, {"cili"});
  ASSERT_EQ(built_cili.exit_code, 0) << built_cili.out << built_cili.err;
  ToolRun stopped = RunInterruptedOnce(
      root_.Path(), {"run", "-j", "1", "--grade", "--output", "results", "contest", "work/cili"},
      root_ / "work/cili/ANSWERS.run1");
  EXPECT_EQ(stopped.exit_code, 130) << stopped.out << stopped.err;
  EXPECT_NE(stopped.err.find("contest run: interrupted (signal 2); these did not run every test, "
                             "run them again before grading:\n  work/cili ANSWERS\n"),
            std::string::npos)
      << stopped.err;
  ToolRun halfway = Tool({"status", "contest"}, {"cili"});
  EXPECT_EQ(halfway.exit_code, 1);
  EXPECT_NE(halfway.out.find("work/cili ANSWERS: out of date: test 2 was not run to its end\n"),
            std::string::npos)
      << halfway.out;
  const auto first_test = Written(root_ / "work/cili/ANSWERS.st1");
  ToolRun resumed = Tool({"run", "-j", "1", "--grade", "--output", "results", "contest"}, {"cili"});
  ASSERT_EQ(resumed.exit_code, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.out.find("work/cili: ANSWERS: 1 test up to date, not run again\n"),
            std::string::npos)
      << resumed.out;
  EXPECT_NE(resumed.out.find("work/cili: MAXROUTE: every test up to date, not run again\n"),
            std::string::npos)
      << resumed.out;
  EXPECT_EQ(Written(root_ / "work/cili/ANSWERS.st1"), first_test) << "test 1 was run again";
  EXPECT_EQ(Standings(), FromScratch());
  EXPECT_EQ(Tool({"status", "contest"}, kContestants).exit_code, 0);
}

// After a real run and its grade, a contestant who rewrites what the run left and sets its
// time back gains nothing: grading again reads the new files, but the record of the run says
// they are not what the run made, so the result is not summed, and the jury is told to run it
// again; doing so gives the honest standings back.
TEST_F(JuryDay, FilesChangedSinceTheRunNeverCount) {
  struct Case {
    const char* file;
    std::optional<std::string> bytes;  // absent: removed
    const char* why;
  };
  const Case cases[] = {
      {"ANSWERS.ki1", "A\r\nB\r\n", "ANSWERS.ki1 changed"},
      {"ANSWERS.st1", std::string(8, '\0'), "ANSWERS.st1 changed"},
      {"ANSWERS.run1", "cpu-ms 0\n", "ANSWERS.run1 changed"},
      {"ANSWERS.ki2", std::nullopt, "ANSWERS.ki2 is gone"},
  };
  ToolRun built = Tool({"build"}, {"cili"});
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::vector<std::string> run = {"run", "--grade", "--output", "results", "contest"};
  ASSERT_EQ(Tool(run, {"cili"}).exit_code, 0);
  const std::string honest = Standings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = root_ / ("work/cili/" + std::string(c.file));
    const auto ran_at = fs::last_write_time(path);
    if (c.bytes) {
      WriteFile(path, *c.bytes);
      fs::last_write_time(path, ran_at - std::chrono::hours(1));
    } else {
      fs::remove(path);
    }
    ToolRun graded = Tool({"grade", "--output", "results", "contest"}, {"cili"});
    EXPECT_EQ(graded.exit_code, 1);
    EXPECT_EQ(graded.err,
              "not graded: work/cili ANSWERS: out of date: " + std::string(c.why) +
                  " since the run\ncontest grade: 1 result is out of date and not summed; to "
                  "bring them up to date:\n  contest run --task ANSWERS --grade --output results "
                  "contest work/cili\n");
    ToolRun again =
        Tool({"run", "--task", "ANSWERS", "--grade", "--output", "results", "contest"}, {"cili"});
    EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
    EXPECT_EQ(Standings(), honest);
  }
}

// One contestant run again and graded, for one task, into the output directory of the full
// standings: merged into them, and the manifest there still covers every contestant and task,
// so that the standings afterwards refuse nothing.
TEST_F(JuryDay, OneContestantRunAgainMergesIntoTheFullStandings) {
  ToolRun built = Tool({"build"}, kContestants);
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  ASSERT_EQ(Tool({"run", "--grade", "--output", "results", "contest"}, kContestants).exit_code, 0);
  const std::string full = Standings();
  const std::string manifest = ReadFile(root_ / "results/grade-run.txt");
  ToolRun again =
      Tool({"run", "--force", "--task", "MAXROUTE", "--grade", "--output", "results", "contest"},
           {"bela"});
  EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
  EXPECT_NE(again.out.find("work/bela: MAXROUTE test 2: "), std::string::npos) << "not run again";
  EXPECT_EQ(Standings(), full);
  EXPECT_EQ(ReadFile(root_ / "results/grade-run.txt"), manifest);
  ToolRun collected = Tool({"standings", "--output", "results", "contest"}, kContestants);
  EXPECT_EQ(collected.exit_code, 0) << collected.err;
  EXPECT_EQ(Standings(), full);
}

// A contestant's task run again by run-job, as a host of a lab runs it: the grade made from the
// earlier outputs is not summed, and graded again it is.
TEST_F(JuryDay, ARunJobMakesTheOldGradeStale) {
  ToolRun built = Tool({"build"}, kContestants);
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  ASSERT_EQ(Tool({"run", "--grade", "--output", "results", "contest"}, kContestants).exit_code, 0);
  Source("cili", "ANSWERS.c", kAnswersRight);
  ASSERT_EQ(Tool({"build"}, {"cili"}).exit_code, 0);
  ASSERT_EQ(RunTool({"run-job", "contest", "ANSWERS", "work/cili"}, root_.Path()).exit_code, 0);
  ToolRun collected = Tool({"standings", "--output", "results", "contest"}, kContestants);
  EXPECT_EQ(collected.exit_code, 1);
  EXPECT_EQ(collected.err.substr(0, collected.err.find('\n') + 1),
            "not graded: work/cili ANSWERS: out of date: ANSWERS.exe changed since it was "
            "graded (and 6 more)\n");
  EXPECT_NE(Standings().find(",cili,not graded,"), std::string::npos) << Standings();
  ASSERT_EQ(Tool({"grade", "--output", "results", "contest"}, kContestants).exit_code, 0);
  EXPECT_EQ(Standings(), FromScratch());
}

}  // namespace
}  // namespace contest
