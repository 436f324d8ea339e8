// The harness interface for task checkers. A checker program defines testlib::CheckTest and
// hands it to testlib::RunChecker from its main.
#pragma once

#include "testlib/driver.h"
#include "testlib/io_error.h"
#include "testlib/judging.h"
#include "testlib/results.h"
#include "testlib/runtime_error.h"
#include "testlib/text_reader.h"
