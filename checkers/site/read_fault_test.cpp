// A host read error met by the test for the end of the jury's list of cities ends the run as a
// read error, as one met by the read of a value does: it is never taken for the end of the list.
#include <gtest/gtest.h>

#include <string>

#include "checkers/common/jury_read_fault.h"
#include "checkers/site/check.h"

namespace site {
namespace {

using namespace testlib;

class SiteReadFault : public checkers::JuryReadFault {};

// Three cities, result 12, city 3 acceptable; the contestant chooses it. The first read takes
// the whole expected output, so the second is the end test's after the last city.
constexpr const char* kInput = "3\r\n";
constexpr const char* kExpected = "12\r\n3\r\n";
constexpr const char* kOutput = "3\r\n12\r\n";

TEST_F(SiteReadFault, WithoutAFaultTheTestIsCorrect) {
  OpenTest(kInput, kExpected, kOutput, {0, 0, 0});
  CheckTest();
  EXPECT_EQ(std::string(Task.Messages[1][1].View()), "HELYES");
  EXPECT_EQ(std::string(Task.Messages[2][1].View()), "HELYES");
  EXPECT_EQ(test_support::ReadsOfArmedFile(), 2) << "the whole file, then its end";
}

TEST_F(SiteReadFault, ReadErrorInTheEndTestEndsTheRun) {
  OpenTest(kInput, kExpected, kOutput, {0, 2, 100});
  EXPECT_EXIT(CheckOnStandardError(CheckTest), ::testing::ExitedWithCode(100),
              "^Runtime error 100 at .*/expected:3:1\\.\r\n$");
}

}  // namespace
}  // namespace site
