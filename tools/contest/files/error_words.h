// The harness's error numbers in words a jury can act on, and a value in a jury file that a
// checker cannot read, named with what would read right.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "testlib/contest_description.h"
#include "tools/contest/files/file_place.h"

namespace contest {

// "no such file or directory" for 2, "malformed number" for 106, ...; a number the harness
// does not make itself is the host's and is named as the host names it.
std::string ErrorWords(int code);

// What is wrong with the value at `place`, quoting it from the file:
// "malformed number `2,5` (a real uses a point: `2.5`)". The plain words of the error number
// when the file cannot be read there.
std::string ValueErrorWords(int code, const FilePlace& place);

// Why every checker would stop on verseny.dat, from the failure its reader met: "verseny.dat
// line 8, column 1: malformed number `5,5` (a real uses a point: `5.5`); every checker stops
// here with run-time error 106". A failure in an entry's points lines also names the entry and
// the question, and says what a points line holds when a number is missing from it.
std::string DescribeDescriptionError(const testlib::DescriptionFailure& failure);

}  // namespace contest
