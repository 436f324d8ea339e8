// Whole files for tests: written with their directories, read back byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Writes `bytes` to `path`, creating its directories; throws when the file is not written whole.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// The bytes of `path`; empty when it cannot be read or is no regular file. Never blocks, not
// even on a FIFO without a writer.
std::string ReadFile(const std::filesystem::path& path);

// The names of the entries of `dir`, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& dir);

}  // namespace test_support
