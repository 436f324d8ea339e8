// The run driver: the fixed shape of every checker program's run.
#pragma once

namespace testlib {

// A task checker's procedure, one per checker program. It judges the current test from
// TestInput, TestAnswer and ContestantOutput and records verdicts with SetPoints and SetMessage;
// it keeps nothing from one test to the next and never opens or closes files.
using CheckFunction = void (*)();

// The whole run: InitHarness, then every test that can be prepared goes to `check_test`, then
// FinishRun. Never returns.
[[noreturn]] void RunChecker(const char* argv0, CheckFunction check_test);

// Closes the previous test's files, advances CurrentTest and prepares that test; true when
// the checker is to judge it.
bool NextTest();

// Closes the last test's files after a complete loop, writes the grade file and exits with 0.
[[noreturn]] void FinishRun();

}  // namespace testlib
