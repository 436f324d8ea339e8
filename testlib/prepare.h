// Test preparation: the current test's time record, its run time against the limit, and the
// three text files the checker reads.
#pragma once

namespace testlib {

// Prepares test CurrentTest. On failure its message goes to question 1 of the test, with a
// console line when a jury or runner file is missing, and the answer is false.
bool PrepareTest();

// Closes the time record, the contestant output, the test input and the expected output,
// discarding any error: a file this test never opened simply fails to close.
void CloseTestFiles();

}  // namespace testlib
