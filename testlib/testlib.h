// The harness interface for task checkers. A checker defines its CheckTest in a namespace of
// its own, and its main hands that to testlib::RunChecker.
#pragma once

#include "testlib/driver.h"
#include "testlib/io_error.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "testlib/runtime_error.h"
#include "testlib/text_reader.h"
