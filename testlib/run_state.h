// The state of the run in progress: which task is judged, where its files are, and the test
// being judged with its three open files.
#pragma once

#include <cstdint>
#include <string>

#include "testlib/short_text.h"
#include "testlib/text_reader.h"

namespace testlib {

// Upper-cased from the program's name, or spelled as the matching contest entry spells it.
extern ShortText<255> TaskName;
// The program's directory with its final separator, or empty; file names are appended to it.
extern std::string ContestDirectory;

extern std::int16_t CurrentTest;  // 0 until the first test is prepared

// The current test's jury input, jury expected output and contestant output.
extern TextFile TestInput;
extern TextFile TestAnswer;
extern TextFile ContestantOutput;

}  // namespace testlib
