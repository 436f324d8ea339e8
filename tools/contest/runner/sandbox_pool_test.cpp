#include "tools/contest/runner/sandbox_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <stdexcept>

namespace contest {
namespace {

// Another lease of a pool whose every slot should be free again: a slot that was never given
// back would keep the acquiring thread waiting for ever, so a wait that long ends the tests.
SandboxSlot* AcquireAgain(SandboxPool& pool) {
  std::future<SandboxSlot*> again =
      std::async(std::launch::async, [&pool] { return &pool.Acquire().slot(); });
  if (again.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::cerr << "a slot was never given back: the next lease waits for ever\n";
    std::_Exit(EXIT_FAILURE);
  }
  return again.get();
}

// An exception between taking a lease and the end of its work gives the slot back: the pool's
// one slot can be leased again.
TEST(SandboxPool, AnExceptionGivesTheSlotBack) {
  SandboxPool pool(1);
  ASSERT_TRUE(pool.ok()) << pool.failure();
  ASSERT_EQ(pool.size(), 1);
  SandboxSlot* leased = nullptr;
  try {
    const SandboxPool::Lease lease = pool.Acquire();
    leased = &lease.slot();
    throw std::runtime_error("the work failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(AcquireAgain(pool), leased);
}

// Leases held at once have slots of their own, and cores of their own.
TEST(SandboxPool, LeasesHeldAtOnceAreApart) {
  SandboxPool pool(2);
  ASSERT_TRUE(pool.ok()) << pool.failure();
  if (pool.size() < 2) GTEST_SKIP() << "one core only";
  for (int round = 0; round < 3; ++round) {
    const SandboxPool::Lease first = pool.Acquire();
    const SandboxPool::Lease second = pool.Acquire();
    EXPECT_NE(&first.slot(), &second.slot());
    EXPECT_NE(first.cpu(), second.cpu());
  }
}

}  // namespace
}  // namespace contest
