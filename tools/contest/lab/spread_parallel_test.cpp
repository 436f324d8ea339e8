/*
 * Tries the tail reader on a growing file and the parallel runner on /bin/sh scripts, so no lab
 * host is needed. Each runner test makes the r directory first, starts its script and waits for it
 * to end before checking the exit code. Events come from two places, the script's standard output
 * for starts and r/jobs.log for ends, and a single Poll is expected to give both.
 */
#include "tools/contest/lab/spread_parallel.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::ReadFile;
using fixtures::TempDir;

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

TEST(LineTail, GivesWholeLinesAsTheyAreWritten) {
  TempDir dir;
  LineTail tail(dir / "log");
  EXPECT_TRUE(tail.NewLines().empty());  // not there yet
  Append(dir / "log", "first\nsec");
  // The unfinished "sec" is held back until its line end arrives, so the later "ond" completes it
  // as "second".
  EXPECT_EQ(tail.NewLines(), std::vector<std::string>{"first"});
  EXPECT_TRUE(tail.NewLines().empty());
  Append(dir / "log", "ond\nthird\n");
  EXPECT_EQ(tail.NewLines(), (std::vector<std::string>{"second", "third"}));
}

// A stand-in for parallel that runs its three jobs as parallel would report them: the first
// starts on lab1, fails there and starts again on lab2; the second ends with exit value 1.
constexpr const char* kStandIn = R"(
  cat > seen
  echo 'started 1 lab1'
  echo 'started 2 lab2'
  echo 'started 1 lab2'
  printf 'Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n' > r/jobs.log
  printf '2\tlab2\t1.0\t0.5\t0\t0\t1\t0\tjob two\n' >> r/jobs.log
  printf '1\tlab2\t1.0\t0.5\t0\t0\t0\t0\tjob one\n' >> r/jobs.log
  printf '3\tlab1\t1.0\t0.5\t0\t0\t255\t0\tjob three\n' >> r/jobs.log
  echo 'rsync: connection unexpectedly closed' >&2
)";

TEST(SpreadParallel, ReadsStartsAndEndsFromParallelsFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir / "r");
  SpreadParallel parallel({"/bin/sh", "-c", kStandIn}, dir.Path(), dir / "r",
                          {"q/0-1\tBOXES", "q/1-1\tBOXES", "q/2-1\tROUTE"});
  std::string why;
  ASSERT_TRUE(parallel.Start(why)) << why;
  // Waiting first means the script has written everything, so the one Poll below sees the whole
  // run.
  EXPECT_EQ(parallel.Wait().exit_code, 0);
  EXPECT_TRUE(parallel.Ended());
  EXPECT_EQ(ReadFile(dir / "seen"), "q/0-1\tBOXES\nq/1-1\tBOXES\nq/2-1\tROUTE\n");
  std::vector<std::string> shown;
  for (const ParallelEvent& event : parallel.Poll()) {
    shown.push_back((event.kind == ParallelEvent::Kind::kStarted ? "start " : "end ") +
                    std::to_string(event.seq) + " " + event.host + " " +
                    std::to_string(event.exit_value));
  }
  // Starts come before ends, and the ends keep the job log's order, not that of the job numbers.
  // Job 3 has an end without a start.
  EXPECT_EQ(shown, (std::vector<std::string>{"start 1 lab1 0", "start 2 lab2 0", "start 1 lab2 0",
                                             "end 2 lab2 1", "end 1 lab2 0", "end 3 lab1 255"}));
  // Events already given are not given again.
  EXPECT_TRUE(parallel.Poll().empty());
  EXPECT_EQ(parallel.ErrorsTail(), "rsync: connection unexpectedly closed\n");
}

TEST(SpreadParallel, StopEndsParallelAtOnce) {
  TempDir dir;
  std::filesystem::create_directory(dir / "r");
  SpreadParallel parallel({"/bin/sh", "-c", "trap 'exit 7' TERM; while :; do sleep 0.05; done"},
                          dir.Path(), dir / "r", {"q/0-1\tBOXES"});
  std::string why;
  ASSERT_TRUE(parallel.Start(why)) << why;
  // Gives the shell time to set its trap; a SIGTERM before that would kill it, and the exit code
  // would not be 7.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(parallel.Ended());
  parallel.Stop();
  EXPECT_EQ(parallel.Wait().exit_code, 7);
}

}  // namespace
}  // namespace contest
