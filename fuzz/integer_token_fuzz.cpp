// The integer token conversion against a plain reading of the integer grammar: optional sign,
// then decimal digits or "$" and hexadecimal digits. The reference strips leading zeros and
// decides by digit count and a 64-bit value, where the conversion works digit by digit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_files.h"
#include "testlib/integer_token.h"

namespace {

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexadecimal(char c) {
  return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<std::int32_t> ReferenceInteger(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  const bool hexadecimal = !token.empty() && token[0] == '$';
  if (hexadecimal) token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  for (char c : token) {
    if (!(hexadecimal ? IsHexadecimal(c) : IsDecimal(c))) return std::nullopt;
  }
  const std::size_t first_significant = token.find_first_not_of('0');
  const std::string_view digits =
      first_significant == std::string_view::npos ? "0" : token.substr(first_significant);
  if (digits.size() > (hexadecimal ? 8u : 10u)) return std::nullopt;
  const std::uint64_t magnitude = std::stoull(std::string(digits), nullptr, hexadecimal ? 16 : 10);
  if (hexadecimal) {
    // Thirty-two bits in two's complement; "-" negates modulo 2^32.
    const std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  }
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> expected = ReferenceInteger(token);
  const std::optional<std::int32_t> actual = testlib::ParseIntegerToken(token);
  if (expected != actual) {
    fuzz::Fail("token \"" + std::string(token) +
               "\": " + (actual ? std::to_string(*actual) : std::string("rejected")) +
               " instead of " + (expected ? std::to_string(*expected) : std::string("rejected")));
  }
  return 0;
}
