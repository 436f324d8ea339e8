// How a task's files are named: the task name comes from the program's file name, task names
// compare upper-cased, and each test's files end with its test character.
#pragma once

#include <cstdint>
#include <string_view>

#include "testlib/short_text.h"

namespace testlib {

// a..z to A..Z, every other byte kept, accented letters included.
ShortText<255> UpperCased(std::string_view text);

// The task name of a program file name: a three-letter extension cut ("TASK.EXE" gives TASK),
// then upper-cased.
ShortText<255> TaskNameOfFile(std::string_view file_name);

// The byte that ends the names of test `test`'s files: the test-th of "123456789abcdefghijk".
// `test` lies in 1..kMaxTests.
char TestCharacter(std::int32_t test);

}  // namespace testlib
