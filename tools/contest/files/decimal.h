// Whole numbers in the tool's own files and words: run.conf, the grade run manifest, places in
// error lines, the job count, and what bubblewrap and the kernel report.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace contest {

// `digits` as a decimal number: one or more ASCII digits and nothing else (no sign, no blank),
// of a value that fits; leading zeros are taken.
std::optional<std::uint64_t> ParseDecimal(std::string_view digits);

}  // namespace contest
