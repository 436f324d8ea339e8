// The grade file, task name + ".grd": the points, messages and run times of every test, the one
// result the tabulator collects.
#pragma once

namespace testlib {

// Writes the grade file from the result tables. It appears under its name only when complete;
// a failure ends the run with the run-time error exit and leaves an earlier file untouched.
void WriteGradeFile();

}  // namespace testlib
