#include "tools/contest/runner/run_limits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/contest/runner/run_config.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::TempDir;
using fixtures::WriteFile;

struct Held {
  std::uint64_t cpu_seconds;
  std::uint64_t wall_milliseconds;
  std::uint64_t memory_bytes;
  std::uint64_t file_bytes;
  std::uint64_t processes;
  std::uint64_t open_files;
};

void ExpectHeld(const SandboxLimits& limits, const Held& held, const std::string& what) {
  EXPECT_EQ(limits[Limit::kCpuTime], held.cpu_seconds) << what;
  EXPECT_EQ(limits[Limit::kWallClock], held.wall_milliseconds) << what;
  EXPECT_EQ(limits[Limit::kMemory], held.memory_bytes) << what;
  EXPECT_EQ(limits[Limit::kOutput], held.file_bytes) << what;
  EXPECT_EQ(limits[Limit::kProcesses], held.processes) << what;
  EXPECT_EQ(limits[Limit::kOpenFiles], held.open_files) << what;
  EXPECT_EQ(limits[Limit::kCoreDumps], 0u) << what;
}

// The CPU limit is the time limit and the margin rounded up to whole seconds, at least one; the
// wall clock a multiple of it; the largest file one byte over the output limit.
TEST(RunLimits, AProgramIsHeldToTheTaskAndRunConf) {
  struct Case {
    const char* run_conf;
    double time_limit_seconds;
    Held held;
  };
  const Case cases[] = {
      {"", 5, {6, 18000, 256u << 20, (64u << 20) + 1, 32, 64}},
      {"", 0, {1, 3000, 256u << 20, (64u << 20) + 1, 32, 64}},
      {"time-margin = 0.25\nwall-factor = 1.5\n",
       1.5,
       {2, 3000, 256u << 20, (64u << 20) + 1, 32, 64}},
      {"time-margin = 0\n", 0.01, {1, 3000, 256u << 20, (64u << 20) + 1, 32, 64}},
      {"time-margin = 0.5\nwall-factor = 2\n", 2.5, {3, 6000, 256u << 20, (64u << 20) + 1, 32, 64}},
      {"memory = 1G\noutput = 2K\nprocesses = 4\nopen-files = 10\n",
       1,
       {2, 6000, 1u << 30, 2049, 4, 10}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "run.conf", c.run_conf);
    RunConfigError error;
    const std::optional<RunConfig> config = ReadRunConfig(dir.Path(), error);
    ASSERT_TRUE(config) << error.Text();
    ExpectHeld(ProgramLimits(config->limits, c.time_limit_seconds), c.held, c.run_conf);
  }
}

TEST(RunLimits, CompilersGetFixedRoom) {
  ExpectHeld(CompilerLimits(), {60, 120000, 2ull << 30, 512u << 20, 64, 256}, "compilers");
}

// Each row has a name of its own, and a key of its own unless no key changes it.
TEST(RunLimits, RowsAreApart) {
  std::set<std::string_view> names;
  std::set<std::string_view> keys;
  for (const LimitRow& row : LimitRows()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    if (!row.key.empty()) {
      EXPECT_TRUE(keys.insert(row.key).second) << row.key;
    }
  }
}

}  // namespace
}  // namespace contest
