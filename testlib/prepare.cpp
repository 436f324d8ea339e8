/*
 * Turns the runner's time record into a stored run time, holds it against the limit and opens the
 * three text files in turn. The first failure records its message and stops, so later files may
 * stay unopened. Whatever was opened stays open, after a failure too, until CloseTestFiles, which
 * must run before the next test is prepared or the old time record's handle is lost.
 */
#include "testlib/prepare.h"

#include <cstring>
#include <string>

#include "testlib/file_names.h"
#include "testlib/host.h"
#include "testlib/io_error.h"
#include "testlib/messages.h"
#include "testlib/real6.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "testlib/runtime_error.h"
#include "testlib/text_reader.h"

namespace testlib {

namespace {

int time_record = host::kNoHandle;

// A failed console write ends the run, through the pending error and CheckIo.
void ConsoleLine(std::string_view text) {
  std::string line(text);
  line.append("\r\n");
  if (std::uint16_t error = host::WriteStandardOutput(line)) RaiseIoError(error, "write console");
  CheckIo();
}

// Bytes 5B 00 00 00 give 91, and four FF bytes give -1.
std::int32_t LittleEndian32(const unsigned char* bytes) {
  std::uint32_t value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                        std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
  return static_cast<std::int32_t>(value);
}

// The tick count and status, the first eight bytes; false when they cannot all be read.
bool ReadTimeRecord(int handle, std::int32_t& ticks, std::int32_t& status) {
  unsigned char record[8];
  std::size_t have = 0;
  // A read may return fewer bytes than asked for, so it repeats until eight are in.
  while (have < sizeof record) {
    std::uint16_t error = 0;
    std::size_t got = host::ReadBytes(handle, record + have, sizeof record - have, error);
    if (error != 0 || got == 0) return false;
    have += got;
  }
  ticks = LittleEndian32(record);
  status = LittleEndian32(record + 4);
  return true;
}

bool TimeRecordMissing(std::int16_t test) {
  ConsoleLine("Testlib error: Time file not found");
  Task.Messages[1][test] = kNoTimeRecordMessage;
  return false;
}

}  // namespace

bool PrepareTest() {
  const std::int16_t test = CurrentTest;
  // Checked before the number indexes the Task tables or picks a file name.
  if (test < 1 || test > kMaxTests) {
    RunTimeError(kErrorRange, "prepare test " + std::string(IntToText(test).View()));
  }
  const std::string stem(TaskName.View());
  const char test_character = TestCharacter(test);
  const std::string time_name = stem + ".st" + test_character;
  // Both .ki files share one name; only ContestDirectory tells the jury's from the contestant's.
  const std::string output_name = stem + ".ki" + test_character;
  const std::string input_name = ContestDirectory + stem + ".be" + test_character;
  const std::string answer_name = ContestDirectory + stem + ".ki" + test_character;

  host::Opened opened = host::OpenForReadWrite(time_name, host::Trust::kContestant);
  if (opened.error != 0) return TimeRecordMissing(test);
  time_record = opened.handle;
  std::int32_t ticks = 0;
  std::int32_t status = 0;
  // A record the runner left short is the runner's fault, not a reason to end the run.
  if (!ReadTimeRecord(time_record, ticks, status)) return TimeRecordMissing(test);
  // A negative status replaces the tick count as the run time, and so cannot exceed a limit of
  // zero or more.
  Task.RunTimes[test] = status < 0 ? IntegerToReal6(status) : RunTimeOfTicks(ticks);

  if (ExceedsLimit(Task.RunTimes[test], Task.TimeLimit)) {
    Task.Messages[1][test] = kTimeLimitMessage;
    return false;
  }
  OpenRead(ContestantOutput, output_name, host::Trust::kContestant);
  // Taking the result also clears it; left pending, it would block later reads.
  if (TakeIoResult() != 0) {
    Task.Messages[1][test] = kNoOutputMessage;
    return false;
  }
  OpenRead(TestInput, input_name);
  if (TakeIoResult() != 0) {
    ConsoleLine("Testlib error:Test input not found");
    Task.Messages[1][test] = kNoTestInputMessage;
    return false;
  }
  OpenRead(TestAnswer, answer_name);
  if (TakeIoResult() != 0) {
    ConsoleLine("Testlib error:Test outpout not found");
    Task.Messages[1][test] = kNoTestOutputMessage;
    return false;
  }
  return true;
}

void CloseTestFiles() {
  if (time_record != host::kNoHandle) host::CloseHandle(time_record);
  time_record = host::kNoHandle;
  CloseText(ContestantOutput);
  // Cleared after each close, so that no expected failure reaches a later CheckIo and ends the
  // run.
  TakeIoResult();
  CloseText(TestInput);
  TakeIoResult();
  CloseText(TestAnswer);
  TakeIoResult();
}

}  // namespace testlib
