// The 23-byte text of a run time in the grade file: sign byte, d.dddddddddddddd, "E", the
// exponent's sign and four digits.
#pragma once

#include <array>

#include "testlib/real6.h"

namespace testlib {

using TimeText = std::array<char, 23>;

TimeText RealText23(Real6 value);

}  // namespace testlib
