// For a checker's tests: one test's three files, opened as the harness opens them, with the
// host's reads of the expected output made to fail (tests/support/failing_reads.h). A read
// error on a jury file ends the run, so the check runs in a death test, its console line on
// standard error where the death test sees it.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "testlib/testlib.h"
#include "tests/support/failing_reads.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace checkers {

class JuryReadFault : public ::testing::Test {
 protected:
  void TearDown() override {
    test_support::FailReads("", {});
    testlib::CloseText(testlib::TestInput);
    testlib::CloseText(testlib::TestAnswer);
    testlib::CloseText(testlib::ContestantOutput);
    testlib::TakeIoResult();
    testlib::CurrentTest = 0;
  }

  // Opens test 1 with these files, the expected output armed with `fault`.
  void OpenTest(const std::string& input, const std::string& answer, const std::string& output,
                test_support::ReadFault fault) {
    Open(testlib::TestInput, "input", input, testlib::host::Trust::kJury);
    Open(testlib::TestAnswer, "expected", answer, testlib::host::Trust::kJury);
    ASSERT_TRUE(test_support::FailReads(directory_ / "expected", fault));
    Open(testlib::ContestantOutput, "output", output, testlib::host::Trust::kContestant);
    testlib::CurrentTest = 1;
    testlib::Task = testlib::TaskRecord{};
  }

  // Runs `check`, sending its console to standard error first.
  static void CheckOnStandardError(void (*check)()) {
    ::dup2(2, 1);
    check();
  }

 private:
  void Open(testlib::TextFile& file, const char* name, const std::string& bytes,
            testlib::host::Trust trust) {
    test_support::WriteFile(directory_ / name, bytes);
    testlib::OpenRead(file, directory_ / name, trust);
    ASSERT_EQ(testlib::TakeIoResult(), 0);
  }

  test_support::ScratchDirectory directory_{"jury-read-fault"};
};

}  // namespace checkers
