/*
 * Exercises the search for a task's program against real files: each test fills a temporary
 * contest directory with links, copies or plain files, and Find writes a one-task description
 * there before calling FindProgram. The assertions then look at the state, the path and the
 * recognised checker name. An empty checker name goes together with kFound when the program is
 * there but is not a known checker.
 */
#include "tools/contest/installation.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFile;

void Executable(const std::string& path) {
  WriteFile(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), 0755);
}

InstalledProgram Find(const TempDir& contest, std::string_view task_name) {
  // Written anew on each call, so a test can change the directory's files and search again.
  WriteFile(contest / "verseny.dat", "1\r\n" + std::string(task_name) + "\r\n5\r\n1\r\n1\r\n1\r\n");
  ContestDescription description = ReadContestDescription(contest.Path());
  EXPECT_EQ(description.tasks.size(), 1u);
  // EXPECT_EQ records a failure and goes on, so at() is what stops an empty task list here, by
  // throwing.
  return FindProgram(description, description.tasks.at(0));
}

TEST(InstalledProgram, LinkNamesTheCheckerItResolvesTo) {
  TempDir contest;
  TempDir build;
  Executable(build / "maxroute");
  fs::create_symlink(build / "maxroute", contest / "ROUTE");
  // The task is "Route" and the link "ROUTE", so the match ignores case, and the path keeps the
  // name as it stands in the directory.
  InstalledProgram program = Find(contest, "Route");
  EXPECT_EQ(program.state, InstalledProgram::State::kFound);
  EXPECT_EQ(program.path, contest / "ROUTE");
  // Canonical on both sides, since the temporary directory may itself lie behind a link.
  EXPECT_EQ(program.link_target, fs::canonical(build / "maxroute").string());
  EXPECT_EQ(program.checker, "maxroute");
}

// Every checker the build made is known by a link to it, a checker added later included.
TEST(InstalledProgram, EveryBuiltCheckerIsKnown) {
  std::vector<std::string> built;
  for (const fs::directory_entry& dir : fs::directory_iterator(CONTEST_CHECKERS_DIR)) {
    const std::string name = dir.path().filename().string();
    // A checker counts only as a regular file named like its own directory, as in cover/cover;
    // other entries are skipped.
    if (!fs::is_regular_file(dir.path() / name)) continue;
    built.push_back(name);
    TempDir contest;
    fs::create_symlink(dir.path() / name, contest / "TASK");
    EXPECT_EQ(Find(contest, "TASK").checker, name);
  }
  // Without this, a directory holding no checkers would pass, as the loop would assert nothing.
  EXPECT_FALSE(built.empty()) << "no checker found in " << CONTEST_CHECKERS_DIR;
}

// A link is known by its target alone: a link named like a checker to some other program is
// no checker, and its name is no guess.
TEST(InstalledProgram, LinkToAnotherProgramIsNoChecker) {
  TempDir contest;
  TempDir build;
  Executable(build / "grader");
  fs::create_symlink(build / "grader", contest / "ANSWERS");
  InstalledProgram program = Find(contest, "ANSWERS");
  EXPECT_EQ(program.state, InstalledProgram::State::kFound);
  EXPECT_EQ(program.checker, "");
}

TEST(InstalledProgram, CopyIsKnownByItsOwnName) {
  struct Case {
    const char* file;
    const char* task;
    const char* checker;
  };
  const Case cases[] = {
      {"COVER.EXE", "COVER", "cover"},
      {"cover", "COVER", "cover"},
      {"Cover.exe", "cover", "cover"},
      {"SPAN", "SPAN", ""},
  };
  // COVER.EXE loses its extension and its case to give "cover", while SPAN is found and runnable
  // but matches no checker. Each case has a directory of its own, so that one case's file is no
  // second candidate in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir contest;
    Executable(contest / c.file);
    InstalledProgram program = Find(contest, c.task);
    EXPECT_EQ(program.state, InstalledProgram::State::kFound);
    EXPECT_EQ(program.path, contest / c.file);
    EXPECT_EQ(program.checker, c.checker);
  }
}

// The steps share one directory and build on each other, so their order matters: nothing usable,
// then a TASK without execute permission, then two executables, then one again.
TEST(InstalledProgram, ReportsWhatIsNotOneProgram) {
  TempDir contest;
  WriteFile(contest / "TASK.be1", "");  // a test file is never the program
  ::chmod((contest / "TASK.be1").c_str(), 0755);
  EXPECT_EQ(Find(contest, "TASK").state, InstalledProgram::State::kMissing);

  WriteFile(contest / "TASK", "");
  EXPECT_EQ(Find(contest, "TASK").state, InstalledProgram::State::kNotExecutable);

  Executable(contest / "TASK");
  Executable(contest / "task.exe");
  InstalledProgram two = Find(contest, "TASK");
  EXPECT_EQ(two.state, InstalledProgram::State::kAmbiguous);
  EXPECT_EQ(two.candidates, "TASK, task.exe");

  // Two names that lead to the same file are one program, so the link is not ambiguous where the
  // separate file was.
  fs::remove(contest / "task.exe");
  fs::create_symlink(contest / "TASK", contest / "task.exe");
  EXPECT_EQ(Find(contest, "TASK").state, InstalledProgram::State::kFound);
}

}  // namespace
}  // namespace contest
