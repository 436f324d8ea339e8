/*
 * Tests how a task's program is found and identified, using temporary contest directories. Find
 * writes a one-task description into such a directory and runs FindProgram on it, so each test
 * only has to lay out the files beside it. Real built checkers, altered copies of one and plain
 * scripts show that the embedded identity decides the checker's name. The last test walks one
 * directory through the missing, not executable, ambiguous and found states.
 */
#include "tools/contest/grading/installation.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;
using fixtures::WriteFile;

// The script is executable but carries no identity, so it can be found without being known as a
// checker.
void Executable(const std::string& path) {
  WriteFile(path, "#!/bin/sh\n");
  ::chmod(path.c_str(), 0755);
}

InstalledProgram Find(const TempDir& contest, std::string_view task_name) {
  // The description is written anew on each call, so a test can call this repeatedly on one
  // directory while changing its files.
  WriteFile(contest / "verseny.dat", "1\r\n" + std::string(task_name) + "\r\n5\r\n1\r\n1\r\n1\r\n");
  ContestDescription description = ReadContestDescription(contest.Path());
  EXPECT_EQ(description.tasks.size(), 1u);
  return FindProgram(description, description.tasks.at(0));
}

TEST(InstalledProgram, LinkNamesTheCheckerItResolvesTo) {
  TempDir contest;
  fs::create_symlink(fixtures::CheckerPath("maxroute"), contest / "ROUTE");
  InstalledProgram program = Find(contest, "Route");
  EXPECT_EQ(program.state, InstalledProgram::State::kFound);
  // The task is given as "Route", yet the path keeps the spelling of the file in the directory.
  EXPECT_EQ(program.path, contest / "ROUTE");
  EXPECT_EQ(program.link_target, fs::canonical(fixtures::CheckerPath("maxroute")).string());
  EXPECT_EQ(program.checker, "maxroute");
  EXPECT_EQ(program.version, GRADING_VERSION);
}

// Every checker the build made is known by a link to it, a checker added later included.
TEST(InstalledProgram, EveryBuiltCheckerIsKnown) {
  std::vector<std::string> built;
  for (const fs::directory_entry& dir : fs::directory_iterator(CONTEST_CHECKERS_DIR)) {
    const std::string name = dir.path().filename().string();
    // A checker is expected at a path like cover/cover. Directories without a file of their own
    // name are passed over.
    if (!fs::is_regular_file(dir.path() / name)) continue;
    built.push_back(name);
    // A new directory for each checker, since the link is called TASK every time.
    TempDir contest;
    fs::create_symlink(dir.path() / name, contest / "TASK");
    EXPECT_EQ(Find(contest, "TASK").checker, name);
  }
  // Without this, an empty checkers directory would let the test pass having checked nothing.
  EXPECT_FALSE(built.empty()) << "no checker found in " << CONTEST_CHECKERS_DIR;
}

// A program is known by the identity it carries, never by a name: a copy under any name is its
// checker, a program named like a checker (or linked from such a name) without one is none.
TEST(InstalledProgram, KnownByTheIdentityItCarries) {
  const std::string cover = fixtures::ReadFile(fixtures::CheckerPath("cover"));
  const std::string marker = std::string("grading checker identity: cover ") + GRADING_VERSION;
  ASSERT_NE(cover.find(marker), std::string::npos);
  std::string renamed = cover;
  // The marker up to the version is 32 bytes long and so is its replacement, so the rest of the
  // file keeps its place and only one letter differs.
  renamed.replace(renamed.find(marker), 32, "grading checker identity: cOver ");
  std::string older = cover;
  // Offset 32 is the byte right after "cover ". One digit replaces another, so the length stays
  // the same here too.
  older.replace(older.find(marker) + 32, 1, "0");  // the first digit of the version
  std::string older_version = GRADING_VERSION;
  older_version[0] = '0';

  struct Case {
    const char* file;
    const char* task;
    std::string bytes;
    const char* checker;
    std::string version;
  };
  // The first cases give a real checker other names, the next ones give a checker's name to files
  // without a valid identity. EDGE starts the marker 10 bytes before the 1 MiB mark, so it
  // straddles that boundary. END and CUT differ only in the zero byte after the version: without
  // it the identity does not count.
  const Case cases[] = {
      {"COVER.EXE", "COVER", cover, "cover", GRADING_VERSION},
      {"SPAN", "SPAN", cover, "cover", GRADING_VERSION},
      {"span.exe", "Span", older, "cover", older_version},
      {"cover", "COVER", "#!/bin/sh\n", "", ""},
      {"COVER", "COVER", renamed, "", ""},
      // The identity anywhere in the file: across the reader's chunks, or at its very end.
      {"EDGE", "EDGE", std::string((1 << 20) - 10, 'x') + marker + std::string(1, '\0'), "cover",
       GRADING_VERSION},
      {"END", "END", std::string(100, 'x') + marker + std::string(1, '\0'), "cover",
       GRADING_VERSION},
      {"CUT", "CUT", std::string(100, 'x') + marker, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir contest;
    WriteFile(contest / c.file, c.bytes);
    ::chmod((contest / c.file).c_str(), 0755);
    InstalledProgram program = Find(contest, c.task);
    EXPECT_EQ(program.state, InstalledProgram::State::kFound);
    EXPECT_EQ(program.path, contest / c.file);
    EXPECT_EQ(program.checker, c.checker);
    EXPECT_EQ(program.version, c.version);
  }

  TempDir contest;
  TempDir build;
  Executable(build / "answers");
  fs::create_symlink(build / "answers", contest / "ANSWERS");
  // Both the link and its target are named like a checker, and neither name is enough.
  EXPECT_EQ(Find(contest, "ANSWERS").checker, "");
}

TEST(InstalledProgram, ReportsWhatIsNotOneProgram) {
  TempDir contest;
  WriteFile(contest / "TASK.be1", "");  // a test file is never the program
  ::chmod((contest / "TASK.be1").c_str(), 0755);
  EXPECT_EQ(Find(contest, "TASK").state, InstalledProgram::State::kMissing);

  WriteFile(contest / "TASK", "");
  EXPECT_EQ(Find(contest, "TASK").state, InstalledProgram::State::kNotExecutable);

  Executable(contest / "TASK");
  // The two files have equal bytes but are separate files, and that alone makes them ambiguous.
  Executable(contest / "task.exe");
  InstalledProgram two = Find(contest, "TASK");
  EXPECT_EQ(two.state, InstalledProgram::State::kAmbiguous);
  // Names are sorted by byte value, which puts upper case before lower case.
  EXPECT_EQ(two.candidates, "TASK, task.exe");

  fs::remove(contest / "task.exe");
  // The second name now leads to the first file, so one program remains and the ambiguity is gone.
  fs::create_symlink(contest / "TASK", contest / "task.exe");
  EXPECT_EQ(Find(contest, "TASK").state, InstalledProgram::State::kFound);
}

}  // namespace
}  // namespace contest
