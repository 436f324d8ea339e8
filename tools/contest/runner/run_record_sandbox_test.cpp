// The run record of real programs run by the built tool under the real sandbox: how each run
// ended, which limit stopped it, and its times and memory as the sandbox measured them.
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tools/contest/runner/run_record.h"
#include "tools/contest/runner/sandbox.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::ReadFile;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::ToolRun;
using fixtures::WriteFile;

struct Ending {
  const char* name;
  const char* source;
  RunRecord::Limit limit;
  bool signalled;
  int code;  // the exit code, or the signal
};

// Limits of the contest below: CPU 2 s, wall clock 8 s (room for a busy program to reach its
// CPU limit on a loaded machine), memory 64 MiB, output 1 MiB.
const Ending kEndings[] = {
    {"right", "#include <stdio.h>\nint main(void) { puts(\"A\"); puts(\"B\"); return 0; }\n",
     RunRecord::Limit::kNone, false, 0},
    {"busy", "int main(void) { volatile unsigned long n = 0; for (;;) ++n; }\n",
     RunRecord::Limit::kCpuTime, true, SIGKILL},
    {"sleeper", "#include <unistd.h>\nint main(void) { for (;;) sleep(1000); }\n",
     RunRecord::Limit::kWallClock, true, SIGKILL},
    {"crash", "int main(void) { volatile int* p = 0; *p = 1; return 0; }\n",
     RunRecord::Limit::kNone, true, SIGSEGV},
    {"three", "int main(void) { return 3; }\n", RunRecord::Limit::kNone, false, 3},
    {"chatty",
     "#include <stdio.h>\nint main(void) {\n  static char block[1 << 16];\n"
     "  for (int i = 0; i < 64; ++i) fwrite(block, 1, sizeof block, stdout);\n  return 0;\n}\n",
     RunRecord::Limit::kOutput, true, SIGXFSZ},  // the kernel ends it at the file size limit
};

// Takes memory 8 MiB at a time until it gets no more: with a memory cgroup the kernel kills
// it at 64 MiB, with an address-space limit its allocation fails and it exits with 3.
constexpr const char* kHog =
    "#include <stdlib.h>\n#include <string.h>\nint main(void) {\n"
    "  for (int i = 0; i < 128; ++i) {\n    char* p = malloc(8 << 20);\n"
    "    if (!p) return 3;\n    memset(p, 1, 8 << 20);\n  }\n  return 0;\n}\n";

TEST(RunRecordInTheSandbox, SaysHowEachRunEndedAndWhichLimitStoppedIt) {
  std::string why;
  ASSERT_TRUE(SandboxWorks(why)) << "bubblewrap cannot make its sandbox on this machine (" << why
                                 << "); these tests need it and fail rather than pass without it";
  TempDir root;
  const std::string contest = root / "contest";
  std::filesystem::create_directories(contest);
  WriteFile(contest + "/verseny.dat", "1\r\nANSWERS\r\n1\r\n1\r\n1\r\n1\r\n");
  WriteFile(contest + "/ANSWERS.be1", "two answers\r\n2\r\n");
  WriteFile(contest + "/ANSWERS.ki1", "A\r\nB\r\n");
  WriteFile(contest + "/run.conf",
            "time-margin = 0.5\nwall-factor = 4\nmemory = 64M\noutput = 1M\n");
  std::vector<std::string> dirs;
  for (const Ending& ending : kEndings) {
    dirs.push_back(root / ending.name);
    std::filesystem::create_directories(dirs.back());
    WriteFile(dirs.back() + "/ANSWERS.c", ending.source);
    WriteFile(dirs.back() + "/ANSWERS.run1", "left by an earlier run");
  }
  const std::string hog = root / "hog";
  std::filesystem::create_directories(hog);
  WriteFile(hog + "/ANSWERS.c", kHog);
  std::vector<std::string> all = dirs;
  all.push_back(hog);

  std::vector<std::string> build = {"build", "--contest", contest};
  build.insert(build.end(), all.begin(), all.end());
  ToolRun built = RunTool(build);
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  std::vector<std::string> run = {"run", contest, "-j", "4"};
  run.insert(run.end(), all.begin(), all.end());
  ToolRun ran = RunTool(run);
  ASSERT_EQ(ran.exit_code, 0) << ran.out << ran.err;

  const TaskEntry task = ReadContestDescription(contest).tasks.at(0);
  for (std::size_t i = 0; i < std::size(kEndings); ++i) {
    const Ending& ending = kEndings[i];
    SCOPED_TRACE(ending.name);
    std::optional<RunRecord> record = ReadRunRecord(dirs[i], task, 1);
    ASSERT_TRUE(record) << ReadFile(dirs[i] + "/ANSWERS.run1");
    EXPECT_EQ(record->limit, ending.limit);
    EXPECT_EQ(record->signalled, ending.signalled);
    EXPECT_EQ(ending.signalled ? record->signal : record->exit_code, ending.code);
    EXPECT_GT(record->peak_memory_kib, 0);
    EXPECT_LE(record->cpu_ms, record->wall_ms + 10);
  }
  // The limits as they were set: 2 s of CPU time (the kernel counts it in ticks of its own),
  // 8 s of wall clock.
  EXPECT_GT(ReadRunRecord(dirs[1], task, 1)->cpu_ms, 1900);
  EXPECT_GE(ReadRunRecord(dirs[2], task, 1)->wall_ms, 8000);
  EXPECT_LT(ReadRunRecord(dirs[2], task, 1)->cpu_ms, 1000);

  std::optional<RunRecord> hogged = ReadRunRecord(hog, task, 1);
  ASSERT_TRUE(hogged);
  if (std::string(MemoryLimitKind()) == "cgroup") {
    EXPECT_EQ(hogged->limit, RunRecord::Limit::kMemory);
  } else {
    EXPECT_EQ(hogged->limit, RunRecord::Limit::kNone);
    EXPECT_EQ(hogged->exit_code, 3);
  }
  EXPECT_GE(hogged->peak_memory_kib, 32 << 10);
  EXPECT_LE(hogged->peak_memory_kib, 80 << 10);
}

}  // namespace
}  // namespace contest
