// Private to time_text.cpp and its tests: the last steps of the time text, from the
// 18-digit integer S and the decimal exponent D to the 23 bytes. Kept apart because no Real6
// value reaches the carry out of fifteen nines (the nearest, just below 10^-28, is 2.8e-15
// below it in relative terms), so only a direct call can test that step.
#pragma once

#include <cstdint>

#include "testlib/time_text.h"

namespace testlib::time_text_detail {

// `s18` holds 18 digits (10^17 <= s18 < 10^18); zero gives the digits of zero.
TimeText ComposeTimeText(bool negative, std::uint64_t s18, std::int32_t d);

}  // namespace testlib::time_text_detail
