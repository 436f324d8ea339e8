/*
 * Pins down the time record shared by the runner and the checker: rounding of measured time to
 * ticks, the eight-byte layout, the wording of each ending and the time-limit boundary. The
 * boundary is checked against testlib's own comparison, so the two sides cannot drift apart
 * unnoticed.
 */
#include "tools/contest/runner/time_record.h"

#include <gtest/gtest.h>

#include "testlib/real6.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::TempDir;
using fixtures::WriteFile;

// Rows stand on both sides of a tick edge: 54945 x 91 = 4999995 is just under 5000000 and gives 1,
// while 54946 x 91 = 5000086 is just over and gives 2.
TEST(TicksOfMicroseconds, RoundsUpExactly) {
  struct Case {
    std::int64_t microseconds;
    std::int32_t ticks;
  };
  // One tick is 5/91 s = 54945.05... us.
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {54945, 1},
      {54946, 2},
      {4999999, 91},
      {5000000, 91},
      {5000001, 92},
      {10000000, 182},
      {-5, 0},
      {117993606920000, 2147483646},
      {117993606978021, 2147483647},
      {117994000000000, 2147483647},  // no more ticks fit
      {INT64_MAX, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TicksOfMicroseconds(c.microseconds), c.ticks) << c.microseconds;
  }
}

TEST(ParseTimeRecord, ReadsBackWhatIsWritten) {
  for (const std::int32_t ticks : {0, 1, 91, 2147483647}) {
    for (const std::int32_t status : {0, -4, -111, -411}) {
      // -9 is in neither list, so a parse that returns true without setting its outputs fails
      // here.
      std::int32_t read_ticks = -9;
      std::int32_t read_status = -9;
      ASSERT_TRUE(ParseTimeRecord(TimeRecordBytes(ticks, status), read_ticks, read_status));
      EXPECT_EQ(read_ticks, ticks);
      EXPECT_EQ(read_status, status);
    }
  }
  std::int32_t ticks = 0;
  std::int32_t status = 0;
  EXPECT_FALSE(ParseTimeRecord("1234567", ticks, status));
  EXPECT_FALSE(ParseTimeRecord("123456789", ticks, status));
}

TEST(TicksOverLimit, IsTheFirstTickCountTheCheckerCallsOver) {
  struct Case {
    const char* limit;
    std::int32_t ticks;  // floor(91 x limit / 5) + 1
  };
  // A time equal to the limit still passes, hence the + 1: for 2.5 s, 91 x 2.5 / 5 = 45.5, so 45
  // ticks pass and 46 are over.
  const Case cases[] = {{"5", 92}, {"1", 19}, {"2.5", 46}, {"0.5", 10}, {"10", 183}, {"0", 1}};
  for (const Case& c : cases) {
    // The limit as the tool reads it from verseny.dat.
    TempDir dir;
    WriteFile(dir / "verseny.dat", std::string("1\nT\n") + c.limit + "\n1\n1\n1\n");
    ContestDescription description = ReadContestDescription(dir.Path());
    ASSERT_FALSE(description.error) << c.limit;
    const TaskEntry& task = description.tasks.at(0);
    const std::int32_t over = TicksOverLimit(task);
    EXPECT_EQ(over, c.ticks) << c.limit;
    EXPECT_TRUE(testlib::ExceedsLimit(testlib::RunTimeOfTicks(over), task.time_limit));
    EXPECT_FALSE(testlib::ExceedsLimit(testlib::RunTimeOfTicks(over - 1), task.time_limit));
    EXPECT_EQ(RunText(over - 1, kStatusNormal, task), "normal exit");
    EXPECT_EQ(RunText(over, kStatusNormal, task), "time limit");
  }
}

TEST(StatusText, NamesEveryEnd) {
  struct Case {
    std::int32_t status;
    const char* text;
  };
  // The last two rows belong to no named status or range and must fall back to the bare number.
  const Case cases[] = {
      {kStatusNormal, "normal exit"},
      {kStatusMemoryLimit, "memory limit"},
      {kStatusOutputLimit, "output limit"},
      {kStatusSandboxFailure, "sandbox failure"},
      {ExitCodeStatus(3), "exit code 3"},
      {ExitCodeStatus(255), "exit code 255"},
      {SignalStatus(11), "signal 11 (Segmentation fault)"},
      {SignalStatus(9), "signal 9 (Killed)"},
      {-1, "status -1"},
      {7, "status 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusText(c.status), c.text) << c.status;
  EXPECT_EQ(ExitCodeStatus(3), -103);
  EXPECT_EQ(SignalStatus(11), -411);
}

TEST(TimeRecordBytes, IsTicksThenStatusLittleEndian) {
  // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
  // 182 is 0xb6, and -103 below is 0xffffff99 in two's complement.
  EXPECT_EQ(TimeRecordBytes(182, 0), std::string("\xb6\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(TimeRecordBytes(0x01020304, ExitCodeStatus(3)),
            std::string("\x04\x03\x02\x01\x99\xff\xff\xff", 8));
}

}  // namespace
}  // namespace contest
