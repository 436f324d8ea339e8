/*
 * Runs the tests in order and ends the process, with CurrentTest as the cursor that NextTest
 * advances and FinishRun compares with the task's test count.
 */
#include "testlib/driver.h"

#include "testlib/grade_file.h"
#include "testlib/host.h"
#include "testlib/init_harness.h"
#include "testlib/prepare.h"
#include "testlib/results.h"
#include "testlib/run_state.h"

namespace testlib {

bool NextTest() {
  if (CurrentTest > 0) CloseTestFiles();
  ++CurrentTest;
  return PrepareTest();
}

void FinishRun() {
  // After a loop that stopped early CurrentTest differs from the count, and nothing is closed
  // here.
  if (CurrentTest == Task.TestCount) CloseTestFiles();
  WriteGradeFile();
  host::ExitNow(0);
}

void RunChecker(const char* argv0, CheckFunction check_test) {
  host::PrepareProcess();
  InitHarness(argv0);
  const std::int16_t test_count = Task.TestCount;  // taken once, before the first pass
  for (std::int32_t test = 1; test <= test_count; ++test) {
    if (NextTest()) check_test();
  }
  FinishRun();
}

}  // namespace testlib
