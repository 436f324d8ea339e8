// Conversion of a decimal real token to an extended real.
#pragma once

#include <optional>
#include <string_view>

#include "testlib/extended.h"

namespace testlib {

// Sign, digits, optional point and digits, optional exponent ("E"/"e" and an integer token of
// -4998..4998). Empty when the token breaks that grammar or its value overflows.
std::optional<Extended> DecimalToReal(std::string_view token);

}  // namespace testlib
