// The driver shared by every checker's fuzz target: it opens the three files the way test
// preparation does, with the harness's tables as a fresh test finds them, calls CheckTest, and
// holds the recorded verdicts against the checker's message table.
#include "fuzz/checker_fuzz.h"

#include <cstdint>
#include <string>

#include "fuzz/fuzz_files.h"
#include "testlib/io_error.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "testlib/text_reader.h"

namespace fuzz {

// The range from `expected` to itself admits one number. For 12, a message that names 12 and then
// 7 fits, while one that names 12 twice does not.
Shape WrongResult(std::int32_t expected) {
  return Shape("HIBA: A helyes eredm\x82ny ") + Between(expected, expected) + " \x82s nem " +
         AnyInt32().Except(expected, expected);
}

}  // namespace fuzz

namespace {

struct PreparedFixture {
  fuzz::JuryFixture fixture;
  std::string input_path;
  std::string answer_path;
};

// Built once, on the first call, so the jury files are written a single time and only reopened for
// later inputs. The file number is the fixture's index: the first gets TASK0.be1 and TASK0.ki1.
std::vector<PreparedFixture>& Fixtures() {
  static std::vector<PreparedFixture> fixtures = [] {
    std::vector<PreparedFixture> prepared;
    for (fuzz::JuryFixture& fixture : fuzz::CheckerFixtures()) {
      const std::string stem = "TASK" + std::to_string(prepared.size());
      PreparedFixture entry{std::move(fixture), fuzz::ScratchPath(stem + ".be1"),
                            fuzz::ScratchPath(stem + ".ki1")};
      // The fixture has been moved into `entry`, so its texts must be read from there.
      fuzz::WriteFile(entry.input_path, entry.fixture.test_input);
      fuzz::WriteFile(entry.answer_path, entry.fixture.test_answer);
      prepared.push_back(std::move(entry));
    }
    if (prepared.empty()) fuzz::Fail("the checker gives no jury fixture");
    return prepared;
  }();
  return fixtures;
}

// Resets every cell, including row and column 0, because the tables outlive one input and
// CheckVerdicts would otherwise see the previous verdicts.
void ClearTables() {
  using testlib::Task;
  for (int q = 0; q <= testlib::kMaxQuestions; ++q) {
    for (int t = 0; t <= testlib::kMaxTests; ++t) {
      Task.Points[q][t] = 0;
      Task.Messages[q][t] = testlib::Message();
    }
  }
}

// Tests column 1 against one form: each question needs one fitting shape, or an empty message when
// it has no shapes. Stops at the first question that fails and describes it in `mismatch`.
bool FormMatches(const fuzz::VerdictForm& form, std::string& mismatch) {
  for (int q = 1; q <= testlib::kMaxQuestions; ++q) {
    const std::string_view message = testlib::Task.Messages[q][1].View();
    const std::vector<fuzz::Shape>& shapes = form.questions[q - 1];
    bool matched = shapes.empty() && message.empty();
    for (const fuzz::Shape& shape : shapes) matched = matched || shape.Matches(message);
    if (!matched) {
      mismatch = "question " + std::to_string(q) + " message " + fuzz::Shown(message);
      return false;
    }
  }
  return true;
}

// Points must agree with the messages before any form is tried. Since each failed form overwrites
// `mismatch`, the final report describes the last one.
void CheckVerdicts(const fuzz::JuryFixture& fixture) {
  using testlib::Task;
  for (int q = 1; q <= testlib::kMaxQuestions; ++q) {
    const bool correct = Task.Messages[q][1].View() == fuzz::kCorrect;
    if (Task.Points[q][1] != (correct ? 1 : 0)) {
      fuzz::Fail("question " + std::to_string(q) + " has " + std::to_string(Task.Points[q][1]) +
                 " points with the message " + fuzz::Shown(Task.Messages[q][1].View()));
    }
    for (int t = 2; t <= testlib::kMaxTests; ++t) {
      if (Task.Points[q][t] != 0 || !Task.Messages[q][t].Empty()) {
        fuzz::Fail("a verdict was recorded outside the current test");
      }
    }
  }
  std::string mismatch;
  for (const fuzz::VerdictForm& form : fixture.forms) {
    if (FormMatches(form, mismatch)) return;
  }
  fuzz::Fail("no verdict of the message table fits: " + mismatch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<PreparedFixture>& fixtures = Fixtures();
  // The modulo maps every byte to a fixture: with two of them, byte 5 picks index 1.
  const PreparedFixture& fixture = fixtures[data[0] % fixtures.size()];
  // The name has no index, so it cannot collide with a fixture's TASK0.ki1.
  static const std::string output_path = fuzz::ScratchPath("TASK.ki1");
  fuzz::WriteFile(output_path, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  ClearTables();
  // CheckVerdicts reads column 1 and expects the later ones empty, so the test number must match
  // it.
  testlib::CurrentTest = 1;
  testlib::OpenRead(testlib::TestInput, fixture.input_path);
  testlib::OpenRead(testlib::TestAnswer, fixture.answer_path);
  testlib::OpenRead(testlib::ContestantOutput, output_path, testlib::host::Trust::kContestant);
  if (testlib::TakeIoResult() != 0) fuzz::Fail("cannot open the test's files");

  fuzz::kCheckerUnderTest();

  testlib::CloseText(testlib::ContestantOutput);
  testlib::CloseText(testlib::TestInput);
  testlib::CloseText(testlib::TestAnswer);
  testlib::TakeIoResult();
  CheckVerdicts(fixture.fixture);
  return 0;
}
