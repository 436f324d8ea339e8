// The contestant's output beside the jury's expected output, around the first byte where the
// two differ: a window of at most kDiffWindow bytes of each, from a little before that byte,
// so a page can show both without holding either file whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace contest {

inline constexpr std::size_t kDiffWindow = 1024;
// How far before the first difference the window may begin, to show the lines before it.
inline constexpr std::size_t kDiffBefore = 256;

struct OutputDiff {
  std::uint64_t offset = 0;     // of the first differing byte, or where the shorter file ends
  long line = 1;                // 1-based; a line ends with CR LF, CR or LF
  long column = 1;              // 1-based, in bytes
  long first_line = 1;          // the line the windows begin in
  bool starts_in_line = false;  // the windows begin inside first_line, not at its start
  // The windows: the same bytes up to the difference, at index `at` of both, then each file's
  // own.
  std::size_t at = 0;
  std::string contestant;
  std::string expected;
  // Whether each file ends within its window; a file that goes on is cut there.
  bool contestant_ends = false;
  bool expected_ends = false;
};

// Empty when the files are equal, or either is not a plain file that can be read; the
// contestant's is read without following a link, the jury's may be one.
std::optional<OutputDiff> DiffOutputs(const std::string& contestant_path,
                                      const std::string& expected_path);

}  // namespace contest
