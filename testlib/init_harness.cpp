/*
 * Splits the program's own path into jury directory and task name, lets the matching entries of
 * the contest description fill Task, then checks that the contestant's executable opens. The order
 * is fixed: entries are looked up and matched by what the first step sets, and the executable
 * takes the spelling a match leaves in TaskName.
 */
#include "testlib/init_harness.h"

#include <string>

#include "testlib/contest_description.h"
#include "testlib/driver.h"
#include "testlib/file_names.h"
#include "testlib/host.h"
#include "testlib/io_error.h"
#include "testlib/messages.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "testlib/runtime_error.h"

namespace testlib {

namespace {

TextFile contest_description;

void SetIdentity(const std::string& program_path) {
  // Where / is a separator, jury/alma.exe gives cut 5: the directory keeps its separator, so file
  // names can be appended directly. Without a separator it is empty.
  std::size_t cut = program_path.size();
  while (cut > 0 && !host::IsSeparator(program_path[cut - 1])) --cut;
  ContestDirectory = program_path.substr(0, cut);
  TaskName = TaskNameOfFile(std::string_view(program_path).substr(cut));
}

// Applies every entry whose upper-cased name is the task name in force, in file order; a match
// also gives the task name its spelling.
class MatchingEntries final : public ContestEntrySink {
 public:
  void Take(const ContestEntry& entry) override {
    // Once a match has set a spelling with small letters, no later entry can match.
    if (UpperCased(entry.name.View()) != TaskName) return;
    TaskName = entry.name;
    Task.TimeLimit = entry.time_limit;
    Task.TestCount = entry.tests;
    Task.QuestionCount = entry.questions;
    for (std::int32_t q = 1; q <= entry.questions; ++q) {
      for (std::int32_t t = 1; t <= entry.tests; ++t) {
        Task.MaxPoints[q][t] = entry.max_points[q][t];
        Task.Points[q][t] = 0;
        Task.Messages[q][t] = Message();
        Task.RunTimes[t] = IntegerToReal6(-1);
      }
    }
  }
};

void ReadTaskEntry() {
  MatchingEntries matching;
  std::optional<DescriptionFailure> failure = ReadContestDescription(
      contest_description, ContestDirectory + std::string(kContestDescriptionName), matching);
  if (!failure) return;
  if (failure->kind == DescriptionFailure::Kind::kOpen) {
    host::WriteStandardOutput("verseny.dat file does not exist\r\n");
    host::ExitNow(1);
  }
  RunTimeError(failure->code, failure->location);
}

void CheckContestantProgram() {
  std::string program = std::string(TaskName.View()) + ".exe";
  host::Opened opened = host::OpenForReadWrite(program, host::Trust::kJury);
  // Any open error counts as a missing program.
  if (opened.error != 0) {
    Task.Messages[1][1] = kMissingProgramMessage;
    FinishRun();
  }
  if (std::uint16_t error = host::CloseHandle(opened.handle))
    RaiseIoError(error, "close " + program);
  CheckIo();
}

}  // namespace

void InitHarness(const char* argv0) {
  SetIdentity(host::ProgramPath(argv0));
  ReadTaskEntry();
  CheckContestantProgram();
  // PrepareTest rejects 0, so the caller must set a test number first.
  CurrentTest = 0;
}

}  // namespace testlib
