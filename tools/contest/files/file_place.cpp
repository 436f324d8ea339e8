/*
 * Splits a place off the end of a text, working from the right so that colons in the path stay in
 * the path.
 */
#include "tools/contest/files/file_place.h"

#include "tools/contest/files/decimal.h"

namespace contest {

bool ParseCount(std::string_view digits, long& value) {
  // Nine digits give at most 999999999, which fits even a 32-bit long. On failure `value` keeps
  // what it had.
  const std::optional<std::uint64_t> count =
      digits.size() <= 9 ? ParseDecimal(digits) : std::nullopt;
  if (count) value = static_cast<long>(*count);
  return count.has_value();
}

std::optional<FilePlace> ParseFilePlace(std::string_view location) {
  std::size_t second = location.rfind(':');
  // A colon at the very start leaves no room for a line, and `second - 1` would wrap round.
  if (second == std::string_view::npos || second == 0) return std::nullopt;
  std::size_t first = location.rfind(':', second - 1);
  FilePlace place;
  if (first == std::string_view::npos || first == 0 ||
      !ParseCount(location.substr(first + 1, second - first - 1), place.line) ||
      !ParseCount(location.substr(second + 1), place.column)) {
    return std::nullopt;
  }
  place.file = std::string(location.substr(0, first));
  return place;
}

}  // namespace contest
