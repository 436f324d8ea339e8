// Task identity and the contest description: which task this program grades, where the
// jury's files lie, and the task's entry of verseny.dat.
#pragma once

#include <string_view>

#include "testlib/short_text.h"

namespace testlib {

// The task name of a program file name: a three-letter extension cut ("TASK.EXE" gives TASK),
// a..z upper-cased, every other byte kept.
ShortText<255> TaskNameOfFile(std::string_view file_name);

// Sets the task name and contest directory from the program path, reads the task's entry of
// verseny.dat and checks that the contestant's program is present. Ends the run itself with
// exit code 1 when verseny.dat cannot be opened, and through FinishRun when the contestant's
// program is missing.
void InitHarness(const char* argv0);

}  // namespace testlib
