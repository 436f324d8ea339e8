// Contestant outputs as large as a runaway program writes them: a line of numbers without any
// line end, a file of blanks only, and a line of digits. Every checker must grade them with
// the verdict its rules give, in time linear in what it reads and in memory that does not grow
// with the file.
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "checkers.h"
#include "contest.h"
#include "process.h"

namespace hostile {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// A checker holds a fixed read buffer and its tables: a few MiB, sanitized or not. Between a
// small and a large output its peak may differ by allocator noise only.
constexpr std::uint64_t kMemoryBound = 64 * kMiB;
constexpr std::uint64_t kMemoryGrowthBound = 8 * kMiB;
// Generous enough for an unoptimised or sanitized build on a busy machine; an algorithm that
// is not linear, or a read without progress, is far beyond it.
constexpr double kSecondsPerGiB = 600;
constexpr double kStartSeconds = 10;

struct HostileOutput {
  const char* name;
  std::string pattern;  // repeated to the size
  std::string ending;   // after the repetitions
  std::uint64_t large_bytes;
  std::vector<std::string> Checker::*verdicts;
};

std::string PrintName(const testing::TestParamInfo<HostileOutput>& info) {
  return info.param.name;
}

void PrintTo(const HostileOutput& output, std::ostream* out) {
  *out << output.name;
}

// Writes `pattern` repeated to `bytes` bytes (cut within the last repetition), then `ending`.
void WriteHostileFile(const fs::path& path, const HostileOutput& output, std::uint64_t bytes) {
  std::string block;
  while (block.size() < 4 * kMiB) block += output.pattern;
  block.resize(4 * kMiB - 4 * kMiB % output.pattern.size());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::uint64_t left = bytes; left > 0;) {
    const std::uint64_t take = std::min<std::uint64_t>(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(take));
    left -= take;
  }
  out << output.ending;
  out.close();
  ASSERT_TRUE(out.good()) << path;
}

std::uint64_t FreeBytes(const fs::path& directory) {
  struct statvfs info;
  if (::statvfs(directory.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

struct Measured {
  std::uint64_t peak_rss_bytes = 0;
  double seconds = 0;
};

class HostileOutputTest : public testing::TestWithParam<HostileOutput> {
 protected:
  // Grades the output at `file` with every checker at once, in one working directory, and
  // checks each grade file; returns each checker's peak memory and time.
  std::vector<Measured> GradeWithEveryChecker(const fs::path& file, const std::string& size) {
    const fs::path work = root_ / ("work-" + size);
    for (const Checker* checker : checkers_) {
      SetUpWork(work, *checker, 1, "");
      const fs::path output = work / (checker->Task() + ".ki1");
      fs::remove(output);
      fs::create_hard_link(file, output);  // the contestant's own file, not a link to one
    }
    std::vector<RunOutcome> outcomes(checkers_.size());
    std::vector<std::thread> runs;
    for (std::size_t i = 0; i < checkers_.size(); ++i) {
      runs.emplace_back([&, i] {
        outcomes[i] = RunProgram(
            programs_[i], work,
            {.file_size = std::nullopt, .timeout = std::chrono::hours(1), .measure_memory = true});
      });
    }
    for (std::thread& run : runs) run.join();

    std::vector<Measured> measured;
    for (std::size_t i = 0; i < checkers_.size(); ++i) {
      const Checker& checker = *checkers_[i];
      SCOPED_TRACE(checker.program + " on the " + size + " output");
      EXPECT_FALSE(outcomes[i].timed_out);
      EXPECT_EQ(outcomes[i].exit_code, 0);
      EXPECT_GT(outcomes[i].peak_rss_bytes, 0u) << "no memory figure came back";
      EXPECT_EQ(Shown(outcomes[i].console), Shown(""));
      const std::string expected = GradeFile(checker.questions, {{checker.*GetParam().verdicts}});
      EXPECT_EQ(Shown(ReadFile(work / (checker.Task() + ".grd"))), Shown(expected));
      measured.push_back({outcomes[i].peak_rss_bytes, outcomes[i].seconds});
    }
    return measured;
  }

  ScratchDirectory root_{"hostile-output"};
  std::vector<const Checker*> checkers_;
  std::vector<fs::path> programs_;
};

TEST_P(HostileOutputTest, GradedInLinearTimeAndBoundedMemory) {
  const HostileOutput& output = GetParam();
  const std::uint64_t large = output.large_bytes;
  const std::uint64_t small = kMiB;
  // The large file exists once, hard-linked into the working directory for each checker.
  const std::uint64_t needed = large + 512 * kMiB;
  if (FreeBytes(root_.Path()) < needed) {
    GTEST_SKIP() << "needs " << needed / kMiB << " MiB free in " << root_.Path();
  }
  checkers_ = EveryChecker();
  programs_ = SetUpContest(root_ / "contest", checkers_, 1);

  const fs::path small_file = root_ / "small-output";
  const fs::path large_file = root_ / "large-output";
  WriteHostileFile(small_file, output, small);
  WriteHostileFile(large_file, output, large);
  const std::vector<Measured> on_small = GradeWithEveryChecker(small_file, "small");
  const std::vector<Measured> on_large = GradeWithEveryChecker(large_file, "large");
  fs::remove_all(root_ / "work-large");
  fs::remove(large_file);
  ASSERT_EQ(on_large.size(), checkers_.size());

  const double large_gib = static_cast<double>(large) / (1024 * kMiB);
  for (std::size_t i = 0; i < checkers_.size(); ++i) {
    const std::string& program = checkers_[i]->program;
    std::printf("%-9s %-8s %11llu bytes: %7.2f s, peak RSS %6.1f MiB (%6.1f MiB on 1 MiB)\n",
                program.c_str(), output.name, static_cast<unsigned long long>(large),
                on_large[i].seconds, static_cast<double>(on_large[i].peak_rss_bytes) / kMiB,
                static_cast<double>(on_small[i].peak_rss_bytes) / kMiB);
    RecordProperty(program + "_seconds", std::to_string(on_large[i].seconds));
    RecordProperty(program + "_peak_rss_bytes", std::to_string(on_large[i].peak_rss_bytes));
    EXPECT_LE(on_large[i].peak_rss_bytes, on_small[i].peak_rss_bytes + kMemoryGrowthBound)
        << program << ": memory grows with the output";
    EXPECT_LE(on_large[i].peak_rss_bytes, kMemoryBound) << program;
    EXPECT_LE(on_large[i].seconds, kStartSeconds + kSecondsPerGiB * large_gib) << program;
  }
}

// Numbers and blanks fill the large size; the digit line holds its own count of digits.
INSTANTIATE_TEST_SUITE_P(
    Outputs, HostileOutputTest,
    testing::Values(HostileOutput{"numbers", "1 ", "", HOSTILE_LARGE_BYTES, &Checker::on_numbers},
                    HostileOutput{"blanks", std::string(" \t\v\f\x01\x1F \0", 8), "",
                                  HOSTILE_LARGE_BYTES, &Checker::on_blanks},
                    HostileOutput{"digits", "1234567890", "\r\n", HOSTILE_DIGITS,
                                  &Checker::on_digits}),
    PrintName);

}  // namespace
}  // namespace hostile
