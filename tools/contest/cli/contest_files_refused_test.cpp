// Every command that takes working directories refuses one that is the contest directory or
// holds the contest's files, before it writes anything: a run there would remove the jury's
// expected outputs as a contestant's old ones, and a grade would take the jury for a
// contestant.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadFile;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::ToolRun;

constexpr const char* kOnlyContestants =
    "name only contestants' directories (a glob over directories may have taken it in)";

// Every path under `root`, with what it holds (a link's target, a file's bytes) and when it
// last changed: equal before and after, nothing was written.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> seen;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    struct stat info;
    ::lstat(entry.path().c_str(), &info);
    std::string held =
        std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " ";
    if (entry.is_symlink()) {
      held += "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      held += ReadFile(entry.path().string());
    }
    seen[entry.path().string()] = held;
  }
  return seen;
}

// The paths made, changed or removed from `before` to `after`, one a line.
std::string Changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string changes;
  for (const auto& [path, held] : before) {
    auto found = after.find(path);
    if (found == after.end()) changes += "removed " + path + "\n";
    if (found != after.end() && found->second != held) changes += "changed " + path + "\n";
  }
  for (const auto& [path, held] : after) {
    if (before.count(path) == 0) changes += "made " + path + "\n";
  }
  return changes;
}

// The contest of one task, ANSWERS, its checker installed as ANSWERS.exe, and a contestant,
// anna, beside it.
class ContestFilesRefused : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(contest_);
    fixtures::WriteAnswersContest(contest_, 1);
    fs::rename(contest_ + "/ANSWERS", contest_ + "/ANSWERS.exe");
    fs::create_directories(anna_);
    fixtures::WriteAnswersContestant(anna_, {true});
  }

  TempDir root_;
  const std::string contest_ = root_ / "contest";
  const std::string anna_ = root_ / "work/anna";
};

struct Layout {
  const char* name;
  // Makes the directory the commands get beside anna, under `root`; returns it.
  std::string (*make)(const std::string& root, const std::string& contest);
  std::string said;      // what the commands say of it, after "the working directory DIR "
  bool without_contest;  // refused by contest build without --contest too, as kHoldsDescription
};

// Without the contest directory, all a command knows of one is its verseny.dat.
const std::string kHoldsDescription =
    "holds verseny.dat, so it is a contest directory, not a contestant's; " +
    std::string(kOnlyContestants);
const std::string kNoContestants = ", so it is no contestant's; " + std::string(kOnlyContestants) +
                                   ", or remove the contest's files from it";

const Layout kLayouts[] = {
    {"TheContestDirectory", [](const std::string&, const std::string& contest) { return contest; },
     "is the contest directory; " + std::string(kOnlyContestants), true},
    {"ACopyOfTheContestDirectory",
     [](const std::string& root, const std::string& contest) {
       fs::copy(contest, root + "/contest-copy",
                fs::copy_options::recursive | fs::copy_options::copy_symlinks);
       return root + "/contest-copy";
     },
     kHoldsDescription, true},
    {"TheJurysTestInputs",
     [](const std::string& root, const std::string& contest) {
       fs::create_directories(root + "/tests");
       fs::copy_file(contest + "/ANSWERS.be1", root + "/tests/ANSWERS.be1");
       fs::copy_file(contest + "/ANSWERS.ki1", root + "/tests/ANSWERS.ki1");
       return root + "/tests";
     },
     "holds ANSWERS.be1, a test input of the contest" + kNoContestants, false},
    {"TheCheckerUnderItsTasksName",
     [](const std::string& root, const std::string&) {
       fs::create_directories(root + "/bin");
       fs::create_symlink(fixtures::CheckerPath("answers"), root + "/bin/answers");
       return root + "/bin";
     },
     "holds answers, the checker installed for task ANSWERS" + kNoContestants, false},
};

// Named in test output by its name.
void PrintTo(const Layout& layout, std::ostream* out) {
  *out << layout.name;
}

class ContestFilesRefusedByEveryCommand : public ContestFilesRefused,
                                          public testing::WithParamInterface<Layout> {};

TEST_P(ContestFilesRefusedByEveryCommand, BeforeAnythingIsWritten) {
  const Layout& layout = GetParam();
  const std::string dir = layout.make(root_.Path(), contest_);
  const std::string out = root_ / "results";
  struct Command {
    std::vector<std::string> arguments;
    bool needs_contest;  // refused only when the command knows the contest
  };
  const Command commands[] = {
      {{"run", contest_, anna_, dir}, true},
      {{"run-job", contest_, "ANSWERS", dir}, true},
      {{"grade", contest_, anna_, dir, "--output", out}, true},
      {{"job", contest_, "ANSWERS", dir}, true},
      {{"standings", contest_, anna_, dir, "--output", out}, true},
      {{"status", contest_, anna_, dir}, true},
      {{"build", "--contest", contest_, anna_, dir}, true},
      {{"build", anna_, dir}, false},
  };
  for (const Command& command : commands) {
    if (!command.needs_contest && !layout.without_contest) continue;
    SCOPED_TRACE(command.arguments[0] + " " + command.arguments[1]);
    const std::map<std::string, std::string> before = Snapshot(root_.Path());
    ToolRun run = RunTool(command.arguments, root_.Path());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "contest " + command.arguments[0] + ": the working directory " + dir + " " +
                           (command.needs_contest ? layout.said : kHoldsDescription) + "\n");
    EXPECT_EQ(Changes(before, Snapshot(root_.Path())), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ContestFilesRefusedByEveryCommand, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.name);
                         });

// A contestant's own files of the task's names are not the contest's, nor are links to the
// jury's files planted among them, which the grading refuses one by one: anna is graded.
TEST_F(ContestFilesRefused, AContestantsFilesOfTheSameNamesAreHers) {
  fixtures::WriteFile(anna_ + "/ANSWERS", "her own program, built by hand");
  fs::create_symlink(contest_ + "/ANSWERS.be1", anna_ + "/ANSWERS.be2");
  ToolRun graded = RunTool({"grade", contest_, anna_, "--output", root_ / "results"});
  EXPECT_EQ(graded.exit_code, 0) << graded.err;
  EXPECT_EQ(ReadFile(root_ / "results/standings.csv"),
            "place,contestant,ANSWERS,total,incomplete\r\n1,anna,1,1,no\r\n");
}

}  // namespace
}  // namespace contest
