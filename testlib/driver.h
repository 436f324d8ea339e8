// The run driver: the fixed shape of every checker program's run.
#pragma once

namespace testlib {

// The task checker's procedure, defined once in each checker program. It judges the current
// test from TestInput, TestAnswer and ContestantOutput and records verdicts with SetPoints and
// SetMessage; it keeps nothing from one test to the next and never opens or closes files.
void CheckTest();

// The whole run: InitHarness, then every test that can be prepared goes to `check_test`, then
// FinishRun. Never returns.
[[noreturn]] void RunChecker(const char* argv0, void (*check_test)());

// Closes the previous test's files, advances CurrentTest and prepares that test; true when
// CheckTest is to judge it.
bool NextTest();

// Closes the last test's files after a complete loop, writes the grade file and exits with 0.
[[noreturn]] void FinishRun();

}  // namespace testlib
