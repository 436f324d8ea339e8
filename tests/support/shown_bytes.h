// Bytes as a C-like string literal, so that a failed comparison shows CR, LF, 0x1A and
// code-page bytes plainly. Each LF also closes the literal and opens the next on a new line,
// so a diff of two shown files reads line by line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace test_support {

inline std::string Shown(std::string_view bytes) {
  std::string shown = "\"";
  for (unsigned char c : bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n\"\n\"";
    } else if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown + "\"";
}

}  // namespace test_support
