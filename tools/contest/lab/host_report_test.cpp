/*
 * Checks the text form of a host's report in both directions, then that the report of the machine
 * running the tests passes the parser, and last the speed comparison of calibration.h. Example is
 * the common starting point: its bytes are compared whole, read back, and cut short or lengthened
 * into reports that must be refused.
 */
#include "tools/contest/lab/host_report.h"

#include <gtest/gtest.h>

#include "tools/contest/lab/calibration.h"

namespace contest {
namespace {

// The failure holds a colon and blanks and the memory limit is two words, so a parser that split a
// line at more than its first blank would lose part of them.
HostReport Example() {
  HostReport report;
  report.version = "1.1.0";
  report.sandbox_failure = "bwrap: No permissions to create a new namespace";
  report.memory_limit = "address space";
  report.users = "login";
  report.cores = 8;
  report.tools = {"gcc", "python3"};
  report.calibration_microseconds = 23456;
  return report;
}

TEST(HostReport, IsTheToolsOwnLines) {
  EXPECT_EQ(HostReportBytes(Example()),
            "contest host-check 1\nversion 1.1.0\nsandbox fails: bwrap: No permissions to "
            "create a new namespace\nmemory-limit address space\nusers login\ncores 8\ntools gcc "
            "python3\ncalibration 23456\n");
}

TEST(HostReport, ReadsBackAsWritten) {
  HostReport report = Example();
  // The second round has no failure and no tools, so "works" and an empty tools line must both
  // read back as empty fields.
  for (int round = 0; round < 2; ++round) {
    std::string why;
    std::optional<HostReport> read = ParseHostReport(HostReportBytes(report), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->version, report.version);
    EXPECT_EQ(read->sandbox_failure, report.sandbox_failure);
    EXPECT_EQ(read->memory_limit, report.memory_limit);
    EXPECT_EQ(read->users, report.users);
    EXPECT_EQ(read->cores, report.cores);
    EXPECT_EQ(read->tools, report.tools);
    EXPECT_EQ(read->calibration_microseconds, report.calibration_microseconds);
    report.sandbox_failure.clear();  // and a sandbox that works
    report.tools.clear();
  }
}

TEST(HostReport, RefusesWhatIsNoReport) {
  const std::string whole = HostReportBytes(Example());
  struct Case {
    std::string bytes;
    std::string why;
  };
  // The third row stops just before the cores line, which leaves cores and calibration at 0. The
  // last three lengthen a whole report, so one bad line is enough to refuse it.
  const Case cases[] = {
      {"", "it gave no report of contest host-check"},
      {"contest: unknown command host-check\n", "it gave no report of contest host-check"},
      {whole.substr(0, whole.find("cores")), "its report is cut short"},
      {whole + "weather fine\n", "its report has a line that is none of a report's: weather fine"},
      {whole + "cores many\n", "its report has a line that is none of a report's: cores many"},
      {whole + "sandbox maybe\n",
       "its report has a line that is none of a report's: sandbox maybe"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseHostReport(c.bytes, why)) << c.bytes;
    EXPECT_EQ(why, c.why);
  }
}

// Runs a real calibration. The sandbox need not work on this machine, since a failure makes a
// whole report too.
TEST(HostReport, ThisHostsReportIsWhole) {
  const HostReport report = ThisHostReport();
  std::string why;
  EXPECT_TRUE(ParseHostReport(HostReportBytes(report), why)) << why;
  EXPECT_EQ(report.version, GRADING_VERSION);
  EXPECT_GE(report.cores, 1);
  EXPECT_GT(report.calibration_microseconds, 0);
}

TEST(SpeedTolerance, IsTenPerCentEitherWay) {
  struct Case {
    std::int64_t jury;
    std::int64_t host;
    bool within;
  };
  // On the fast side 1000 / 905 is 1.105, taken as 1.10 and within, while 1000 / 903 is 1.107,
  // taken as 1.11 and outside.
  const Case cases[] = {
      // 1000 / 1104 is 0.906, shown as 0.91; 1000 / 1106 is 0.904, shown as 0.90.
      {1000, 1000, true}, {1000, 1104, true},  {1000, 1106, false}, {1000, 905, true},
      {1000, 903, false}, {1000, 3000, false}, {3000, 1000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithinTolerance(SpeedRatio(c.jury, c.host)), c.within) << c.jury << " " << c.host;
  }
  // The jury's time goes over the host's, so a host that needs twice as long has half the speed.
  EXPECT_DOUBLE_EQ(SpeedRatio(1000, 2000), 0.5);
  EXPECT_DOUBLE_EQ(SpeedRatio(1000, 3000), 0.33);
}

}  // namespace
}  // namespace contest
