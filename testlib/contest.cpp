/*
 * Sets up a grading run: works out the task name and directory from the program path, copies the
 * matching entry of verseny.dat into the shared Task tables, and tests that the contestant's
 * program opens. The order matters, because the description is found through ContestDirectory and
 * entries are matched against TaskName.
 */
#include "testlib/contest.h"

#include <string>

#include "testlib/driver.h"
#include "testlib/host.h"
#include "testlib/io_error.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "testlib/runtime_error.h"
#include "testlib/text_reader.h"

namespace testlib {

namespace {

TextFile contest_description;

ShortText<255> UpperCased(ShortText<255> text) {
  ShortText<255> upper;
  for (char c : text.View()) {
    char byte = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper.Append(std::string_view(&byte, 1));
  }
  return upper;
}

std::int16_t ReadShortInteger(TextFile& file) {
  // The range is checked on the 32-bit value, before the cast: 40000 would otherwise turn into
  // -25536.
  return static_cast<std::int16_t>(CheckRange(ReadInteger(file), -32768, 32767, file));
}

void SetIdentity(const std::string& program_path) {
  std::size_t cut = program_path.size();
  while (cut > 0 && !host::IsSeparator(program_path[cut - 1])) --cut;
  // The cut falls just after the last separator, so the directory keeps it and a file name can be
  // appended directly. Without a separator the directory is empty.
  ContestDirectory = program_path.substr(0, cut);
  TaskName = TaskNameOfFile(std::string_view(program_path).substr(cut));
}

// Reads one entry. Every entry is read whole and held to the table sizes, matching or not;
// only a matching one is applied.
void ReadEntry(TextFile& file) {
  ShortText<255> name = ReadText(file, 255);
  SkipLine(file);
  CheckIo();
  bool matches = UpperCased(name) == TaskName;
  // From here TaskName has the spelling of the file, which CheckContestantProgram uses to build
  // the .exe name.
  if (matches) TaskName = name;

  Extended limit_value = ReadReal(file);
  std::optional<Real6> limit = ExtendedToReal6(limit_value);
  if (!limit) RunTimeError(kErrorRealTooLarge, TokenLocation(file));
  SkipLine(file);
  CheckIo();
  std::int16_t tests = ReadShortInteger(file);
  SkipLine(file);
  CheckIo();
  std::int16_t questions = ReadShortInteger(file);
  SkipLine(file);
  CheckIo();
  if (matches) {
    Task.TimeLimit = *limit;
    Task.TestCount = tests;
    Task.QuestionCount = questions;
  }

  // The 32-bit counters can pass 32767, so the loops end even for the largest count. A zero or
  // negative count reads nothing.
  for (std::int32_t q = 1; q <= questions; ++q) {
    for (std::int32_t t = 1; t <= tests; ++t) {
      std::int16_t points = ReadShortInteger(file);
      CheckRange(q, 1, kMaxQuestions, file);
      CheckRange(t, 1, kMaxTests, file);
      CheckIo();
      if (matches) {
        Task.MaxPoints[q][t] = points;
        Task.Points[q][t] = 0;
        Task.Messages[q][t] = Message();
        // RunTimes has one slot per test, so each question sets it to -1 again.
        Task.RunTimes[t] = IntegerToReal6(-1);
      }
    }
    SkipLine(file);
    CheckIo();
  }
}

void ReadContestDescription() {
  OpenRead(contest_description, ContestDirectory + "verseny.dat");
  if (TakeIoResult() != 0) {
    host::WriteConsole("verseny.dat file does not exist\r\n");
    host::ExitNow(1);
  }
  std::int16_t entries = ReadShortInteger(contest_description);
  SkipLine(contest_description);
  CheckIo();
  for (std::int32_t entry = 1; entry <= entries; ++entry) ReadEntry(contest_description);
  CloseText(contest_description);
  CheckIo();
}

void CheckContestantProgram() {
  std::string program = std::string(TaskName.View()) + ".exe";
  host::Opened opened = host::OpenForReadWrite(program, host::Trust::kJury);
  if (opened.error != 0) {
    Task.Messages[1][1] = "HIBA: nincs EXE \xE1llom\xE1ny!";
    FinishRun();
  }
  if (std::uint16_t error = host::CloseHandle(opened.handle))
    RaiseIoError(error, "close " + program);
  CheckIo();
}

}  // namespace

ShortText<255> TaskNameOfFile(std::string_view file_name) {
  // The dot must be exactly fourth from the end: "A.C" stays whole, and ".EXE" gives an empty
  // name.
  if (file_name.size() >= 4 && file_name[file_name.size() - 4] == '.') {
    file_name.remove_suffix(4);
  }
  return UpperCased(file_name);
}

void InitHarness(const char* argv0) {
  SetIdentity(host::ProgramPath(argv0));
  ReadContestDescription();
  CheckContestantProgram();
  CurrentTest = 0;
}

}  // namespace testlib
