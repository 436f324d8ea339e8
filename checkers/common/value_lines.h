// Lines of values, as the set tasks give them: the jury's line under the fatal checks, the
// contestant's line with a verdict on its first bad value.
#pragma once

#include <cstdint>
#include <string_view>

#include "testlib/text_reader.h"

namespace checkers {

// Flags indexed by the values of a set line; the jury may list 0..200.
inline constexpr std::int32_t kMaxListedValue = 200;
using ValueFlags = bool[kMaxListedValue + 1];

// The jury's line of values: integers read while the plain end-of-line test is false (so a
// trailing blank pulls in the next line), each held to 16 bits and to 0..200 and flagged.
// Every read and test is under the fatal I/O check.
void ReadJuryValueLine(testlib::TextFile& file, ValueFlags& flags);

// The contestant's line of values, read the same way. A failed read gets the format message,
// a value outside lo..hi the message `invalid_prefix` and the value; either answers false and
// leaves the rest of the line unread.
bool ReadContestantValueLine(std::int16_t question, std::int32_t lo, std::int32_t hi,
                             std::string_view invalid_prefix, ValueFlags& flags);

}  // namespace checkers
