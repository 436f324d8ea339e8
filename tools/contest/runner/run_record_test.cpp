/*
 * Checks how a sandbox outcome, together with the ticks and status of the time record, becomes a
 * run record, and how that record goes to text, to a file and back. RecordOfRun builds the record,
 * RunRecordText and ParseRunRecord are held to be inverses, and WriteRunRecord and ReadRunRecord
 * are tried in a working directory. The outcomes are filled in by hand, so no program is run here.
 * The tests share no state and can run in any order.
 */
#include "tools/contest/runner/run_record.h"

#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/runner/contestant_run.h"
#include "tools/contest/runner/time_record.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;

// A task with a time limit of 1 s: 19 ticks are over it.
TaskEntry OneSecondTask() {
  TempDir dir;
  WriteFile(dir / "verseny.dat", "1\nT\n1\n3\n1\n1 1 1\n");
  // A description that yields no task throws at at(0) rather than handing the tests an entry that
  // does not exist.
  return ReadContestDescription(dir.Path()).tasks.at(0);
}

// Puts `code` in the signal for kSignalled and in the exit code for every other end, so a
// wall-clock outcome carries no signal of its own. The wall time is the CPU time plus 20001
// microseconds; the odd microsecond shows how the record rounds.
SandboxOutcome Outcome(SandboxOutcome::End end, int code, std::int64_t cpu_us) {
  SandboxOutcome outcome;
  outcome.end = end;
  (end == SandboxOutcome::End::kSignalled ? outcome.signal : outcome.exit_code) = code;
  outcome.cpu_microseconds = cpu_us;
  outcome.wall_microseconds = cpu_us + 20001;
  outcome.peak_memory_kib = 2304;
  return outcome;
}

TEST(RunRecord, IsWrittenAsLinesAPersonReads) {
  const TaskEntry task = OneSecondTask();
  // Part milliseconds round up: 11001 microseconds of CPU time become 12 ms, and the wall time of
  // 11001 + 20001 = 31002 becomes 32 ms.
  std::optional<RunRecord> record =
      RecordOfRun(Outcome(SandboxOutcome::End::kExited, 3, 11001), task, 1, ExitCodeStatus(3));
  ASSERT_TRUE(record);
  EXPECT_EQ(RunRecordText(*record),
            "cpu-ms 12\nwall-ms 32\npeak-memory-kib 2304\nend exit-code 3\nlimit none\n");
  // Test 10 takes the single character a in the file name.
  EXPECT_EQ(RunRecordName(task, 10), "T.runa");
}

// How the run ended and which limit stopped it, from the sandbox's outcome and the time
// record's ticks and status.
TEST(RunRecord, NamesTheLimitThatStoppedTheRun) {
  using End = SandboxOutcome::End;
  using Limit = RunRecord::Limit;
  struct Case {
    const char* name;
    SandboxOutcome outcome;
    std::int32_t ticks;
    std::int32_t status;
    bool signalled;
    int code;
    Limit limit;
  };
  // The limit does not follow from the signal alone. "ran over" exits by itself with 0, yet its 19
  // ticks make it a CPU time case, while three SIGKILL cases differ only by their ticks, status or
  // end. "wall clock" also has 19 ticks, but its end decides, and the record must say SIGKILL
  // though the outcome names no signal.
  const Case cases[] = {
      {"normal", Outcome(End::kExited, 0, 5000), 1, kStatusNormal, false, 0, Limit::kNone},
      {"ran over", Outcome(End::kExited, 0, 1500000), 19, kStatusNormal, false, 0, Limit::kCpuTime},
      {"cpu rlimit", Outcome(End::kSignalled, SIGKILL, 2000000), 37, kStatusNormal, true, SIGKILL,
       Limit::kCpuTime},
      {"wall clock", Outcome(End::kWallClock, 0, 1000), 19, kStatusNormal, true, SIGKILL,
       Limit::kWallClock},
      {"memory", Outcome(End::kSignalled, SIGKILL, 3000), 1, kStatusMemoryLimit, true, SIGKILL,
       Limit::kMemory},
      {"output", Outcome(End::kSignalled, SIGXFSZ, 3000), 1, kStatusOutputLimit, true, SIGXFSZ,
       Limit::kOutput},
      {"crash", Outcome(End::kSignalled, SIGSEGV, 3000), 1, SignalStatus(SIGSEGV), true, SIGSEGV,
       Limit::kNone},
      {"exit code", Outcome(End::kExited, 3, 3000), 1, ExitCodeStatus(3), false, 3, Limit::kNone},
  };
  const TaskEntry task = OneSecondTask();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<RunRecord> record = RecordOfRun(c.outcome, task, c.ticks, c.status);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->signalled, c.signalled);
    // Only the field that `signalled` selects is compared; the other one means nothing for that
    // run.
    EXPECT_EQ(c.signalled ? record->signal : record->exit_code, c.code);
    EXPECT_EQ(record->limit, c.limit);
    // What the reader reads back is what was written.
    EXPECT_EQ(ParseRunRecord(RunRecordText(*record)), record);
  }
  // A sandbox failure gives no record at all, rather than one filled with zeros.
  EXPECT_FALSE(RecordOfRun(SandboxOutcome{}, task, 0, kStatusSandboxFailure));
}

TEST(RunRecord, AnythingElseIsNoRecord) {
  const std::string good =
      "cpu-ms 12\nwall-ms 32\npeak-memory-kib 2304\nend signal 11\nlimit none\n";
  // The bad texts below are mostly this one with a small change, so it must parse first, or their
  // refusal would prove nothing.
  ASSERT_TRUE(ParseRunRecord(good));
  // The form is exact: the last newline is required and nothing may follow it, the lines keep
  // their order, and numbers take no sign, leading zero, trailing letter or second space. Values
  // have ranges too: signal 65 and exit code 256 are each refused, and the twenty nines do not fit
  // in 64 bits.
  const char* bad[] = {
      "",
      "cpu-ms 12\nwall-ms 32\npeak-memory-kib 2304\nend signal 11\nlimit none",
      "cpu-ms 12\nwall-ms 32\npeak-memory-kib 2304\nend signal 11\nlimit none\n\n",
      "wall-ms 32\ncpu-ms 12\npeak-memory-kib 2304\nend signal 11\nlimit none\n",
      "cpu-ms -1\nwall-ms 32\npeak-memory-kib 2304\nend signal 11\nlimit none\n",
      "cpu-ms 012\nwall-ms 32\npeak-memory-kib 2304\nend signal 11\nlimit none\n",
      "cpu-ms 1x\nwall-ms 32\npeak-memory-kib 2304\nend signal 11\nlimit none\n",
      "cpu-ms  12\nwall-ms 32\npeak-memory-kib 2304\nend signal 11\nlimit none\n",
      "cpu-ms 12\nwall-ms 32\npeak-memory-kib 2304\nend signal 65\nlimit none\n",
      "cpu-ms 12\nwall-ms 32\npeak-memory-kib 2304\nend exit-code 256\nlimit none\n",
      "cpu-ms 12\nwall-ms 32\npeak-memory-kib 2304\nend crash\nlimit none\n",
      "cpu-ms 12\nwall-ms 32\npeak-memory-kib 2304\nend signal 11\nlimit time\n",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one record, cut in two for its width
      "cpu-ms 99999999999999999999\nwall-ms 32\npeak-memory-kib 2304\nend signal 11\nlimit "
      "none\n",
  };
  for (const char* text : bad) EXPECT_FALSE(ParseRunRecord(text)) << text;
}

// The runner writes the record beside the time record only when the program ran; the reader
// takes a plain file and no link.
TEST(RunRecord, IsWrittenAndReadInTheWorkingDirectory) {
  const TaskEntry task = OneSecondTask();
  TempDir work;
  TestRun run{2, 1, ExitCodeStatus(3), "", Outcome(SandboxOutcome::End::kExited, 3, 11001)};
  std::string why;
  ASSERT_TRUE(WriteRunRecord(work.Path(), task, run, why)) << why;
  EXPECT_EQ(ReadFile(work / "T.run2"),
            "cpu-ms 12\nwall-ms 32\npeak-memory-kib 2304\nend exit-code 3\nlimit none\n");
  std::optional<RunRecord> read = ReadRunRecord(work.Path(), task, 2);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->exit_code, 3);
  EXPECT_EQ(read->cpu_ms, 12);

  // Without a sandbox outcome the write still succeeds, but it leaves no file, and reading that
  // test then finds no record.
  TestRun not_run{3, 0, kStatusSandboxFailure, "no box", std::nullopt};
  ASSERT_TRUE(WriteRunRecord(work.Path(), task, not_run, why));
  EXPECT_FALSE(fixtures::Exists(work / "T.run3"));
  EXPECT_FALSE(ReadRunRecord(work.Path(), task, 3));

  // The link points at the valid record just read, so only its being a link can make the reader
  // refuse it. It stays in place for the last check, where a write for test 1 must fail.
  std::filesystem::create_symlink(work / "T.run2", work / "T.run1");
  EXPECT_FALSE(ReadRunRecord(work.Path(), task, 1));
  ::mkfifo((work / "T.run3").c_str(), 0644);
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader
  // that did not guard against it would hang this test.
  EXPECT_FALSE(ReadRunRecord(work.Path(), task, 3));
  // Never written through what lies at its name.
  EXPECT_FALSE(WriteRunRecord(work.Path(), task, TestRun{1, 1, 0, "", run.sandbox}, why));
}

}  // namespace
}  // namespace contest
