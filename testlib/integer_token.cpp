/*
 * Turns a whole token into a 32-bit integer or nothing: one sign is taken off, then a $ chooses
 * between a hexadecimal bit pattern and a decimal magnitude. A second sign is met as a digit and
 * refused.
 */
#include "testlib/integer_token.h"

namespace testlib {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseIntegerToken(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  if (!token.empty() && token.front() == '$') {
    token.remove_prefix(1);
    if (token.empty()) return std::nullopt;
    std::uint32_t pattern = 0;
    for (char c : token) {
      int digit = HexDigitValue(c);
      if (digit < 0 || (pattern >> 28) != 0) return std::nullopt;  // a 33rd bit is needed
      pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    if (negative) pattern = 0u - pattern;  // negation wraps at 32 bits
    return static_cast<std::int32_t>(pattern);
  }
  if (token.empty()) return std::nullopt;
  // Tested after each digit, so the magnitude never nears 64 bits, however long the token.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t magnitude = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    if (magnitude > limit) return std::nullopt;
  }
  // For -2147483648 the subtraction wraps in 64 bits and the low 32 bits kept are 0x80000000, the
  // smallest value.
  return static_cast<std::int32_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace testlib
