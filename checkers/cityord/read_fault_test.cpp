// A host read error met by the test for another accepted sequence ends the run as a read
// error, as one met by the read of a value does: it is never taken for the end of the list.
#include <gtest/gtest.h>

#include <string>

#include "checkers/cityord/check.h"
#include "checkers/common/jury_read_fault.h"

namespace cityord {
namespace {

using namespace testlib;

class CityordReadFault : public checkers::JuryReadFault {};

// Three cities, result 12, one accepted sequence, which the contestant's does not match. The
// first read takes the whole expected output, so the second is the end test's after it.
constexpr const char* kInput = "3\r\n";
constexpr const char* kExpected = "12\r\n1 2 3\r\n";
constexpr const char* kOutput = "12\r\n3 2 1\r\n";

TEST_F(CityordReadFault, WithoutAFaultTheSequenceIsRefused) {
  OpenTest(kInput, kExpected, kOutput, {0, 0, 0});
  CheckTest();
  EXPECT_EQ(std::string(Task.Messages[1][1].View()), "HELYES");
  EXPECT_EQ(std::string(Task.Messages[2][1].View()), "HIBA: Hib\xA0s a megold\xA0s");
  EXPECT_EQ(test_support::ReadsOfArmedFile(), 2) << "the whole file, then its end";
}

TEST_F(CityordReadFault, ReadErrorInTheEndTestEndsTheRun) {
  OpenTest(kInput, kExpected, kOutput, {0, 2, 100});
  EXPECT_EXIT(CheckOnStandardError(CheckTest), ::testing::ExitedWithCode(100),
              "^Runtime error 100 at .*/expected:3:1\\.\r\n$");
}

}  // namespace
}  // namespace cityord
