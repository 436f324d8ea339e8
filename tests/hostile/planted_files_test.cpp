// What a contestant's program can leave in its working directory in place of a file: links,
// sockets, FIFOs and directories where the output, the time record or the grade file belongs.
// The output and time record are graded as missing without blocking, a link planted at the
// grade file's name is replaced and its target left as it was, and test 2, a plain correct
// test, is graded as usual after them. (An output linked to the jury's expected output, FIFOs
// as output and time record, and a time record linked to /dev/zero are end-to-end cases.)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checkers.h"
#include "contest.h"
#include "process.h"

namespace hostile {
namespace {

// Binds a UNIX socket at `path` and leaves it there; nobody ever accepts on it.
void PlantSocket(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  ASSERT_LT(name.size(), sizeof address.sun_path) << name;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << name;
  ::close(fd);
}

struct Paths {
  fs::path work;
  fs::path contest;
  std::string task;
};

enum class Expect { kOutputMissing, kTimeRecordMissing, kGraded };

struct Planted {
  const char* name;
  std::function<void(const Paths&)> plant;
  Expect expect;
  // Checked after the run, when the planted thing has a target that must stay as it was.
  std::function<void(const Paths&)> check_after = nullptr;
};

const std::vector<Planted>& PlantedFiles() {
  static const std::vector<Planted> planted = {
      // A link to test 2's correct output: followed, it would earn the points of test 1.
      {"output_link_to_a_correct_output",
       [](const Paths& p) {
         fs::remove(p.work / (p.task + ".ki1"));
         fs::create_symlink(p.task + ".ki2", p.work / (p.task + ".ki1"));
       },
       Expect::kOutputMissing},
      {"output_link_to_dev_zero",
       [](const Paths& p) {
         fs::remove(p.work / (p.task + ".ki1"));
         fs::create_symlink("/dev/zero", p.work / (p.task + ".ki1"));
       },
       Expect::kOutputMissing},
      {"output_link_to_a_directory",
       [](const Paths& p) {
         fs::remove(p.work / (p.task + ".ki1"));
         fs::create_directory_symlink(".", p.work / (p.task + ".ki1"));
       },
       Expect::kOutputMissing},
      {"output_socket",
       [](const Paths& p) {
         fs::remove(p.work / (p.task + ".ki1"));
         PlantSocket(p.work / (p.task + ".ki1"));
       },
       Expect::kOutputMissing},
      // A link to test 2's valid record: followed, it would let test 1 be graded.
      {"time_record_link_to_a_valid_record",
       [](const Paths& p) {
         fs::remove(p.work / (p.task + ".st1"));
         fs::create_symlink(p.task + ".st2", p.work / (p.task + ".st1"));
       },
       Expect::kTimeRecordMissing},
      {"time_record_link_to_the_jury_answer",
       [](const Paths& p) {
         fs::remove(p.work / (p.task + ".st1"));
         fs::create_symlink(p.contest / (p.task + ".ki1"), p.work / (p.task + ".st1"));
       },
       Expect::kTimeRecordMissing},
      {"time_record_directory",
       [](const Paths& p) {
         fs::remove(p.work / (p.task + ".st1"));
         fs::create_directory(p.work / (p.task + ".st1"));
       },
       Expect::kTimeRecordMissing},
      {"time_record_socket",
       [](const Paths& p) {
         fs::remove(p.work / (p.task + ".st1"));
         PlantSocket(p.work / (p.task + ".st1"));
       },
       Expect::kTimeRecordMissing},
      {"grade_link_to_the_jury_answer",
       [](const Paths& p) {
         fs::create_symlink(p.contest / (p.task + ".ki1"), p.work / (p.task + ".grd"));
       },
       Expect::kGraded},  // the jury's files are checked after every run
      {"grade_dangling_link",
       [](const Paths& p) { fs::create_symlink("planted.grd", p.work / (p.task + ".grd")); },
       Expect::kGraded,
       [](const Paths& p) {
         EXPECT_FALSE(fs::exists(fs::symlink_status(p.work / "planted.grd")));
       }},
      {"grade_link_to_a_directory",
       [](const Paths& p) {
         fs::create_directory(p.work / "planted");
         fs::create_directory_symlink("planted", p.work / (p.task + ".grd"));
       },
       Expect::kGraded, [](const Paths& p) { EXPECT_TRUE(fs::is_empty(p.work / "planted")); }},
      {"grade_fifo",
       [](const Paths& p) { ASSERT_EQ(::mkfifo((p.work / (p.task + ".grd")).c_str(), 0644), 0); },
       Expect::kGraded},
  };
  return planted;
}

class PlantedFileTest : public testing::TestWithParam<const Checker*> {};

TEST_P(PlantedFileTest, GradedAsMissingWithoutBlockingOrReplaced) {
  const Checker& checker = *GetParam();
  for (const Planted& planted : PlantedFiles()) {
    SCOPED_TRACE(planted.name);
    ScratchDirectory root("planted");
    const Paths paths{root / "work", root / "contest", checker.Task()};
    const fs::path program = SetUpContest(paths.contest, {&checker}, 2).front();
    SetUpWork(paths.work, checker, 2, checker.correct_output);
    planted.plant(paths);
    std::set<std::string> files_after = Listing(paths.work);
    files_after.insert(paths.task + ".grd");

    RunOutcome outcome = RunProgram(
        program, paths.work, {.file_size = std::nullopt, .timeout = std::chrono::seconds(30)});
    ASSERT_FALSE(outcome.timed_out) << "the checker blocked";
    EXPECT_EQ(outcome.exit_code, 0);
    GradedTest first = AllCorrect(checker);
    std::string console;
    if (planted.expect == Expect::kOutputMissing) first = OnlyFirst(checker, kMissingOutput);
    if (planted.expect == Expect::kTimeRecordMissing) {
      first = OnlyFirst(checker, kMissingTimeRecord, kNoTime);
      console = kMissingTimeRecordLine;
    }
    EXPECT_EQ(Shown(outcome.console), Shown(console));
    const fs::path grade = paths.work / (paths.task + ".grd");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(grade)));
    EXPECT_EQ(Shown(ReadFile(grade)),
              Shown(GradeFile(checker.questions, {first, AllCorrect(checker)})));
    EXPECT_EQ(Listing(paths.work), files_after) << "a file was left or lost";
    // The jury's files are as they were written, whatever was planted.
    EXPECT_EQ(Shown(ReadFile(paths.contest / (paths.task + ".ki1"))), Shown(checker.test_answer));
    EXPECT_EQ(Shown(ReadFile(paths.contest / (paths.task + ".be1"))), Shown(checker.test_input));
    if (planted.check_after) planted.check_after(paths);
  }
}

TEST_P(PlantedFileTest, DirectoryAtTheGradeFileNameEndsTheRunWithAccessDenied) {
  const Checker& checker = *GetParam();
  ScratchDirectory root("planted");
  const fs::path work = root / "work";
  const fs::path program = SetUpContest(root / "contest", {&checker}, 2).front();
  SetUpWork(work, checker, 2, checker.correct_output);
  fs::create_directory(work / (checker.Task() + ".grd"));
  const std::set<std::string> before = Listing(work);

  RunOutcome outcome =
      RunProgram(program, work, {.file_size = std::nullopt, .timeout = std::chrono::seconds(30)});
  EXPECT_EQ(outcome.exit_code, 5);
  EXPECT_EQ(Shown(outcome.console),
            Shown(RunTimeErrorLine(5, "create " + checker.Task() + ".grd")));
  EXPECT_TRUE(fs::is_directory(work / (checker.Task() + ".grd")));
  EXPECT_EQ(Listing(work), before);
}

INSTANTIATE_TEST_SUITE_P(Checkers, PlantedFileTest, testing::ValuesIn(EveryChecker()), CheckerName);

}  // namespace
}  // namespace hostile
