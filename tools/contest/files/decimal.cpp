#include "tools/contest/files/decimal.h"

#include <charconv>
#include <system_error>

namespace contest {

std::optional<std::uint64_t> ParseDecimal(std::string_view digits) {
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  // An unsigned type takes neither sign; from_chars stops at the first byte that is no digit.
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace contest
