#include "tools/contest/lab/calibration.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace contest {

namespace {

constexpr int kRounds = 25;
constexpr std::uint32_t kTableCells = 1u << 20;
constexpr int kSteps = 2000000;

std::int64_t ThreadMicroseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// One round: a xorshift walk over the table, each step a read, a multiply and a write where
// the walk lands, so that the caches and the memory count as much as the arithmetic.
std::uint64_t Round() {
  std::vector<std::uint32_t> table(kTableCells);
  for (std::uint32_t i = 0; i < kTableCells; ++i) table[i] = i * 2654435761u;
  std::uint64_t state = 88172645463325252ull;
  std::uint64_t sum = 0;
  for (int step = 0; step < kSteps; ++step) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::uint32_t& cell = table[state & (kTableCells - 1)];
    cell = cell * 31 + static_cast<std::uint32_t>(state >> 32);
    sum += cell % 1009;
  }
  return sum;
}

}  // namespace

std::int64_t CalibrationMicroseconds() {
  std::int64_t best = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::int64_t start = ThreadMicroseconds();
    volatile std::uint64_t result = Round();  // kept, so that the work is done
    static_cast<void>(result);
    const std::int64_t spent = ThreadMicroseconds() - start;
    best = round == 0 ? spent : std::min(best, spent);
  }
  return std::max<std::int64_t>(best, 1);
}

double SpeedRatio(std::int64_t jury_microseconds, std::int64_t host_microseconds) {
  const double ratio =
      static_cast<double>(jury_microseconds) / static_cast<double>(host_microseconds);
  return std::round(ratio * 100) / 100;
}

bool WithinTolerance(double speed) {
  return speed <= 1 + kSpeedTolerance && speed >= 1 / (1 + kSpeedTolerance);
}

}  // namespace contest
