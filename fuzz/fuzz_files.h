// What every fuzz target shares: a scratch directory for the files the reader opens, and the
// one way to report a finding.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// A path in this process's scratch directory, which is created on first use and removed when
// the fuzzer ends normally (a crash leaves it for the finding to be examined).
std::string ScratchPath(std::string_view name);

// Replaces the file at `path` with exactly `bytes`.
void WriteFile(const std::string& path, std::string_view bytes);

// Reports a broken rule and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what);

}  // namespace fuzz
