/*
 * Defines the globals that describe the run in progress.
 */
#include "testlib/run_state.h"

namespace testlib {

ShortText<255> TaskName;
std::string ContestDirectory;
std::int16_t CurrentTest = 0;
TextFile TestInput;
TextFile TestAnswer;
TextFile ContestantOutput;

}  // namespace testlib
