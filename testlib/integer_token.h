// The integer grammar of the text reader, shared by integer tokens and real exponents.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace testlib {

// Optional "+"/"-", then decimal digits or "$" and hexadecimal digits, nothing else.
// Decimal magnitudes up to 2147483647 (2147483648 with "-"); hexadecimal patterns up to 32
// bits, taken as two's complement, a "-" negating with wrap-around. Empty when invalid.
std::optional<std::int32_t> ParseIntegerToken(std::string_view token);

}  // namespace testlib
