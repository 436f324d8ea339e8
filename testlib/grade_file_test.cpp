#include "testlib/grade_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "testlib/host.h"
#include "testlib/real6.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

// The moment between the temporary grade file's sync and its rename, which a process in the
// working directory can use: this definition takes the place of the C library's rename for
// the whole test program, and runs the attack that a test sets before the rename proper.
namespace {
std::function<void(const char* temporary)> before_rename;
}  // namespace

extern "C" int rename(const char* from, const char* to) {
  if (before_rename) before_rename(from);
  return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace testlib {
namespace {

namespace fs = std::filesystem;

class GradeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Task = TaskRecord();
    TaskName = std::string_view((dir_ / "TASK").string());
  }

  std::string Grade() const { return test_support::ReadFile(dir_ / "TASK.grd"); }

  void Fill(int questions, int tests) {
    Task.QuestionCount = static_cast<std::int16_t>(questions);
    Task.TestCount = static_cast<std::int16_t>(tests);
    for (int t = 1; t <= tests; ++t) Task.RunTimes[t] = IntegerToReal6(-1);
  }

  test_support::ScratchDirectory scratch_{"grade-file"};
  const fs::path dir_ = scratch_.Path();
};

TEST_F(GradeFileTest, ThreeTestsTwoQuestionsAllZero) {
  Fill(2, 3);
  Task.RunTimes[2] = RunTimeOfTicks(182);
  WriteGradeFile();
  EXPECT_EQ(Grade(),
            "  0  0  0\r\n"
            "  0  0  0\r\n"
            " 1.1 \r\n 1.2 \r\n 2.1 \r\n 2.2 \r\n 3.1 \r\n 3.2 \r\n"
            "-1.00000000000000E+0000  1.00000000000000E+0001 -1.00000000000000E+0000 \r\n");
}

TEST_F(GradeFileTest, FieldsGrowAndMessagesAreWrittenWhole) {
  Fill(2, 12);
  Task.Points[1][1] = -5;
  Task.Points[1][2] = 1234;
  Task.Points[2][12] = 1;
  Task.Messages[2][12] = "HELYES";
  Task.Messages[1][3] = std::string_view(std::string(80, 'z'));
  Task.Messages[2][3] = "\xA0\x82\xE1";
  WriteGradeFile();
  std::string grade = Grade();
  EXPECT_EQ(grade.substr(0, grade.find("\r\n")), " -51234  0  0  0  0  0  0  0  0  0  0");
  EXPECT_NE(grade.find("\r\n12.2 HELYES\r\n"), std::string::npos);
  EXPECT_NE(grade.find("\r\n 3.1 " + std::string(80, 'z') + "\r\n"), std::string::npos);
  EXPECT_NE(grade.find("\r\n 3.2 \xA0\x82\xE1\r\n"), std::string::npos);
}

TEST_F(GradeFileTest, NoTestsIsOneLineEnd) {
  WriteGradeFile();
  EXPECT_EQ(Grade(), "\r\n");
}

TEST_F(GradeFileTest, QuestionsWithoutTestsGiveEmptyPointLines) {
  Fill(3, 0);
  WriteGradeFile();
  EXPECT_EQ(Grade(), "\r\n\r\n\r\n\r\n");
}

TEST_F(GradeFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  Fill(3, 20);
  {
    std::ofstream old(dir_ / "TASK.grd", std::ios::binary);
    old << "old grades\r\n";
  }
  // A file size limit fails the write for root too; the harness turns the signal into an error.
  auto write_under_limit = [] {
    host::PrepareProcess();
    rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    WriteGradeFile();
  };
  EXPECT_EXIT(write_under_limit(), ::testing::ExitedWithCode(27), "");
  EXPECT_EQ(Grade(), "old grades\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A file of the contestant's put at the temporary name before the rename is published by it;
// the writer then finds another file at the grade file's name and ends the run with access
// denied, leaving neither that file nor its own under any name. A file of exactly the bytes
// written (what another run of the same checker leaves) is no forgery and stays.
TEST_F(GradeFileTest, AFileSwappedInBeforeTheRenameIsNotPublished) {
  const std::string written =
      "  0  0  0\r\n 1.1 \r\n 2.1 \r\n 3.1 \r\n"
      "-1.00000000000000E+0000 -1.00000000000000E+0000 -1.00000000000000E+0000 \r\n";
  struct Attack {
    const char* name;
    std::string forged;
    bool keeps_ours;  // the writer's own file moved aside instead of replaced
    int exit_code;
  };
  const std::vector<Attack> attacks = {
      {"renamed_onto_the_temporary_name", "999999999\r\n", false, 5},
      {"temporary_file_moved_aside", "999999999\r\n", true, 5},
      {"the_same_bytes", written, false, 0},
      {"the_same_bytes_ours_moved_aside", written, true, 0},
  };
  for (const Attack& attack : attacks) {
    SCOPED_TRACE(attack.name);
    Fill(1, 3);
    const fs::path forged = dir_ / "forged";
    const fs::path aside = dir_ / "aside";
    {
      std::ofstream file(forged, std::ios::binary);
      file << attack.forged;
    }
    before_rename = [&](const char* temporary) {
      if (attack.keeps_ours) ::renameat(AT_FDCWD, temporary, AT_FDCWD, aside.c_str());
      ::renameat(AT_FDCWD, forged.c_str(), AT_FDCWD, temporary);
    };
    auto write = [] {
      WriteGradeFile();
      host::ExitNow(0);
    };
    EXPECT_EXIT(write(), ::testing::ExitedWithCode(attack.exit_code), "");
    before_rename = nullptr;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, attack.exit_code == 0 ? std::vector<std::string>{"TASK.grd"}
                                          : std::vector<std::string>{});
    if (attack.exit_code == 0) {
      EXPECT_EQ(Grade(), written);
    }
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
}

TEST_F(GradeFileTest, AFullDiskIsTheDiskWriteError) {
  // A file system of one page, filled: the only way to a full disk without filling a real one.
  const fs::path small = dir_ / "small";
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  }
  {
    std::ofstream filler(small / "filler", std::ios::binary);
    filler << std::string(64 * 1024, 'x');
  }
  Fill(3, 20);
  TaskName = std::string_view((small / "TASK").string());
  EXPECT_EXIT(WriteGradeFile(), ::testing::ExitedWithCode(101), "");
  EXPECT_FALSE(fs::exists(small / "TASK.grd"));
  EXPECT_EQ(std::distance(fs::directory_iterator(small), fs::directory_iterator()), 1);
  ::umount(small.c_str());
}

}  // namespace
}  // namespace testlib
