#include "tools/contest/runner/build.h"

#include <gtest/gtest.h>

namespace contest {
namespace {

TEST(CompilesAtOnce, AsManyAsAskedAndTheMemoryHoldsAtTwoGibibytesEach) {
  struct Case {
    int asked;
    std::uint64_t memory;
    int expected;
  };
  constexpr std::uint64_t kGiB = 1ull << 30;
  const Case cases[] = {
      {15, 23 * kGiB + kGiB / 2, 11},  // 15 compiles of 2 GiB would not fit
      {4, 64 * kGiB, 4},
      {8, kGiB, 1},  // one at least, however small the machine
      {1, 2 * kGiB, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompilesAtOnce(c.asked, c.memory), c.expected) << c.asked << " " << c.memory;
  }
}

}  // namespace
}  // namespace contest
