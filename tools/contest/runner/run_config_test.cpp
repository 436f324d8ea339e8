/*
 * Checks what reading run.conf yields, and the exact complaint when it cannot be read. Most tests
 * write a small file into a fresh temporary directory, read it through ReadRunConfig and look at
 * the limits, io mode or error text. The tables cover one faulty or borderline line after another.
 * The last test goes through the overload for a contest, which also needs a verseny.dat to know
 * the tasks.
 */
#include "tools/contest/runner/run_config.h"

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::TempDir;
using fixtures::WriteFile;

TEST(RunConfig, DefaultsWithoutAFile) {
  TempDir dir;
  RunConfigError error;
  std::optional<RunConfig> config = ReadRunConfig(dir.Path(), error);
  ASSERT_TRUE(config) << error.Text();
  EXPECT_EQ(config->compile, DefaultRunConfig().compile);
  // No section exists, so an arbitrary name gets the general limits.
  const RunLimits& limits = config->LimitsOf("ANY");
  EXPECT_EQ(limits[Limit::kMemory], 256u << 20);
  EXPECT_EQ(limits[Limit::kOutput], 64u << 20);
  EXPECT_EQ(limits[Limit::kProcesses], 32u);
  EXPECT_EQ(limits[Limit::kOpenFiles], 64u);
  EXPECT_EQ(limits[Limit::kCpuTime], 1000000u);
  // This is the wall factor 3 in millionths, not a time of three seconds.
  EXPECT_EQ(limits[Limit::kWallClock], 3000000u);
}

TEST(RunConfig, KeysForAllTasksThenSectionsPerTask) {
  TempDir dir;
  // The text mixes both kinds of line ending, blanks around a line, a key without blanks beside
  // the equals sign and an empty line. None of these may change a value.
  WriteFile(dir / "run.conf",
            "# for every task\r\n"
            "compile.cpp = g++ -O1 -o \"$PROGRAM\" \"$SOURCE\"\r\n"
            "memory = 512M\n"
            "  output=2K  \n"
            "\n"
            "[boxes]\n"
            "time-margin = 0.25\n"
            "wall-factor = 1.5\n"
            "processes = 4\n"
            "open-files = 10\n"
            "memory = 1G\n");
  RunConfigError error;
  std::optional<RunConfig> config = ReadRunConfig(dir.Path(), error);
  ASSERT_TRUE(config) << error.Text();
  EXPECT_EQ(config->compile.at("cpp"), "g++ -O1 -o \"$PROGRAM\" \"$SOURCE\"");
  // Replacing one language's command leaves the others at their defaults.
  EXPECT_EQ(config->compile.at("c"), DefaultRunConfig().compile.at("c"));
  const RunLimits& all = config->LimitsOf("ROUTE");
  EXPECT_EQ(all[Limit::kMemory], 512u << 20);
  EXPECT_EQ(all[Limit::kOutput], 2048u);
  EXPECT_EQ(all[Limit::kCpuTime], 1000000u);
  const RunLimits& boxes = config->LimitsOf("BOXES");
  EXPECT_EQ(boxes[Limit::kMemory], 1u << 30);
  // The section has no output key, so this 2048 comes from the general values copied when [boxes]
  // began.
  EXPECT_EQ(boxes[Limit::kOutput], 2048u);
  EXPECT_EQ(boxes[Limit::kCpuTime], 250000u);
  // The wall-factor of 1.5 is stored as it is, in millionths. The time-margin of 0.25 in the same
  // section does not enter into it.
  EXPECT_EQ(boxes[Limit::kWallClock], 1500000u);
  EXPECT_EQ(boxes[Limit::kProcesses], 4u);
  EXPECT_EQ(boxes[Limit::kOpenFiles], 10u);
}

TEST(RunConfig, SaysWhichLineIsWrongAndWhy) {
  struct Case {
    const char* text;
    int line;
    const char* what;
  };
  const Case cases[] = {
      {"memory = lots\n", 1, "memory takes a size such as 256M, 65536 or 1G"},
      {"memory = 0\n", 1, "memory takes a size such as 256M, 65536 or 1G"},
      {"[BOXES]\nmemory = 512MB\n", 2, "memory takes a size such as 256M, 65536 or 1G"},
      {"io = file\n", 1, "io takes stdin or files"},
      {"# x\nprocesses = 4K\n", 2, "processes takes a whole number from 1 to 100000"},
      {"time-margin = 1.2345678\n", 1, "time-margin takes seconds such as 1 or 0.25"},
      {"wall-factor = 0.5\n", 1, "wall-factor takes a number from 1, such as 3 or 1.5"},
      {"speed = 3\n", 1, "unknown key speed"},
      {"memory 3\n", 1, "a line is KEY = VALUE, [TASK] or a # comment"},
      {"[BOXES\n", 1, "a section line is [TASK]"},
      {"[A]\n[a]\n", 2, "a second section for task A"},
      {"[A]\ncompile.c = cc\n", 2, "compile commands stand before the first [TASK] section"},
      {"compile.java = javac\n", 1, "no language java (c, cpp, pas or py)"},
      {"compile.c =\n", 1, "compile.c needs a command"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "run.conf", c.text);
    // A new error for each case keeps the line and reason of the one before from hiding a missing
    // message.
    RunConfigError error;
    EXPECT_FALSE(ReadRunConfig(dir.Path(), error)) << c.text;
    EXPECT_EQ(error.Text(), dir / "run.conf" + ":" + std::to_string(c.line) + ": " + c.what);
  }
}

// Sizes are one to twelve digits and a unit, counts plain digits, seconds at most six digits on
// either side of the point: no sign, no blank inside, no other unit.
TEST(RunConfig, NumbersAreTakenAsWrittenOrNotAtAll) {
  struct Case {
    std::string line;
    std::optional<std::uint64_t> value;  // of the key, in bytes, a count or microseconds
  };
  // The pairs stand on either side of a bound: twelve digits are taken and thirteen refused, even
  // when they are mostly zeros; 100000 processes are taken and 100001 refused. ".5" and "5." are
  // numbers, but a lone point is not. In "1.+5" the sign is in the fraction, which must be digits
  // as well.
  const Case cases[] = {
      {"memory = 1K", 1024},
      {"memory = 000000000001", 1},
      {"memory = 0000000000001", std::nullopt},
      {"memory = 999999999999", 999999999999},
      {"memory = +5M", std::nullopt},
      {"memory = 5m", std::nullopt},
      {"memory = 5 M", std::nullopt},
      {"memory = K", std::nullopt},
      {"processes = 100000", 100000},
      {"processes = 100001", std::nullopt},
      {"processes = 0", std::nullopt},
      {"processes = -3", std::nullopt},
      {"time-margin = .5", 500000},
      {"time-margin = 5.", 5000000},
      {"time-margin = 0.000001", 1},
      {"time-margin = 999999.999999", 999999999999},
      {"time-margin = 1234567", std::nullopt},
      {"time-margin = .", std::nullopt},
      {"time-margin = -1", std::nullopt},
      {"time-margin = 1.+5", std::nullopt},
  };
  for (const Case& c : cases) {
    // Adds the line under test to any failure message, since the cases share the same checks.
    SCOPED_TRACE(c.line);
    TempDir dir;
    WriteFile(dir / "run.conf", c.line + "\n");
    RunConfigError error;
    std::optional<RunConfig> config = ReadRunConfig(dir.Path(), error);
    // Whether a value was taken must agree first; the value itself is compared only for lines that
    // should be read.
    ASSERT_EQ(config.has_value(), c.value.has_value()) << error.Text();
    if (!config) continue;
    const RunLimits& limits = config->limits;
    // The first letter of the line picks the limit: m for memory, p for processes, anything else
    // the CPU time. A case for another key needs a branch of its own here.
    const Limit limit = c.line[0] == 'm'   ? Limit::kMemory
                        : c.line[0] == 'p' ? Limit::kProcesses
                                           : Limit::kCpuTime;
    const std::uint64_t taken = limits[limit];
    EXPECT_EQ(taken, *c.value);
  }
}

// The io key holds for every task before the first section, and a section changes it for its
// task; a section without it keeps what held where it began.
TEST(RunConfig, IoModeForEveryTaskAndPerTask) {
  TempDir dir;
  WriteFile(dir / "run.conf", "[ROUTE]\nio = files\n");
  RunConfigError error;
  std::optional<RunConfig> config = ReadRunConfig(dir.Path(), error);
  ASSERT_TRUE(config) << error.Text();
  EXPECT_EQ(config->IoOf("ROUTE"), IoMode::kFiles);
  // The io key stood inside [ROUTE], so tasks without a section must still have the default.
  EXPECT_EQ(config->IoOf("BOXES"), IoMode::kStandard);

  WriteFile(dir / "run.conf", "io = files\n[BOXES]\nio = stdin\n[ROUTE]\nmemory = 1G\n");
  config = ReadRunConfig(dir.Path(), error);
  ASSERT_TRUE(config) << error.Text();
  EXPECT_EQ(config->IoOf("BOXES"), IoMode::kStandard);
  // [ROUTE] sets only its memory. It keeps files, the general mode when it began, and not the
  // stdin of the section before it.
  EXPECT_EQ(config->IoOf("ROUTE"), IoMode::kFiles);
  EXPECT_EQ(config->IoOf("OTHER"), IoMode::kFiles);
}

// Read for a contest, a section must name one of its tasks, in any letter case.
TEST(RunConfig, ASectionForNoTaskOfTheContestIsWrong) {
  TempDir dir;
  WriteFile(dir / "verseny.dat", "2\r\nBOXES\r\n5\r\n1\r\n1\r\n1\r\nROUTE\r\n5\r\n1\r\n1\r\n1\r\n");
  // The description supplies the task names that the sections are checked against, so verseny.dat
  // has to be written first.
  const ContestDescription contest = ReadContestDescription(dir.Path());
  ASSERT_FALSE(contest.error);
  WriteFile(dir / "run.conf",
            "memory = 512M\n[route]\nio = files\n\n[BOXE]\nmemory = 1G\n[ANSWERS]\n");
  RunConfigError error;
  EXPECT_FALSE(ReadRunConfig(contest, error));
  EXPECT_EQ(error.Text(), contest.directory +
                              "run.conf:5: a section for task BOXE, which "
                              "verseny.dat does not have (its tasks: BOXES ROUTE)");

  // The same error object is used again after a failure, and a file without faults must still be
  // read.
  WriteFile(dir / "run.conf", "memory = 512M\n[route]\nio = files\n[Boxes]\nmemory = 1G\n");
  std::optional<RunConfig> config = ReadRunConfig(contest, error);
  ASSERT_TRUE(config) << error.Text();
  EXPECT_EQ(config->LimitsOf("BOXES")[Limit::kMemory], 1u << 30);
  EXPECT_EQ(config->IoOf("ROUTE"), IoMode::kFiles);
}

}  // namespace
}  // namespace contest
