// The fatal I/O check after an end test on a jury file.
#pragma once

#include "testlib/io_error.h"

namespace checkers {

// Passes on the test's answer after the check, so that a loop ended by an end test reads
// `while (!CheckedEndTest(AtEnd(TestAnswer)))`.
inline bool CheckedEndTest(bool at_end) {
  testlib::CheckIo();
  return at_end;
}

}  // namespace checkers
