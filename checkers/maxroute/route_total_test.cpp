// Route totals beyond 32 bits: the total is counted exactly, so a route of ten million cities
// gets the not-maximal message with its true total, never a wrapped or a cut one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "checkers/maxroute/check.h"
#include "testlib/testlib.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace maxroute {
namespace {

using namespace testlib;

class RouteTotal : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseText(TestInput);
    CloseText(TestAnswer);
    CloseText(ContestantOutput);
    TakeIoResult();
    CurrentTest = 0;
  }

  void Open(TextFile& file, const char* name, const std::string& bytes) {
    test_support::WriteFile(directory_ / name, bytes);
    OpenRead(file, directory_ / name);
    ASSERT_EQ(TakeIoResult(), 0);
  }

  // Judges test 1 with the given files and returns question 2's message.
  std::string Judge(const std::string& input, const std::string& answer,
                    const std::string& output) {
    Open(TestInput, "be", input);
    Open(TestAnswer, "ki", answer);
    Open(ContestantOutput, "out", output);
    CurrentTest = 1;
    CheckTest();
    return std::string(Task.Messages[2][1].View());
  }

  test_support::ScratchDirectory directory_{"maxroute"};
};

// A route of city 1 (score 200) `repeats` times, then city 2 (score 48) once.
std::string Route(std::int64_t repeats) {
  std::string route = "0\r\n";
  route.reserve(static_cast<std::size_t>(2 * repeats + 8));
  for (std::int64_t i = 0; i < repeats; ++i) route += "1 ";
  return route + "2\r\n";
}

constexpr char kCities[] = "2\r\n0 0 200\r\n0 0 48\r\n";

TEST_F(RouteTotal, TotalBeyondInt32IsShownExactly) {
  // 10737418 * 200 + 48 = 2147483648: a 32-bit total would wrap to -2147483648, a saturated
  // one would equal the best total.
  EXPECT_EQ(Judge(kCities, "2147483647\r\n", Route(10737418)),
            "HIBA: A pontsz\xA0m nem maxim\xA0lis: 2147483648");
  EXPECT_EQ(Task.Points[2][1], 0);
}

}  // namespace
}  // namespace maxroute
