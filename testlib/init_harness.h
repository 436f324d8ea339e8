// The first step of every run: which task this program grades, where the jury's files lie, the
// task's entry of verseny.dat, and whether the contestant's program is present.
#pragma once

namespace testlib {

// Sets the task name and contest directory from the program path, reads the task's entry of
// verseny.dat and checks that the contestant's program is present. Ends the run itself with
// exit code 1 when verseny.dat cannot be opened, and through FinishRun when the contestant's
// program is missing.
void InitHarness(const char* argv0);

}  // namespace testlib
