#include "tools/contest/files/file_place.h"

namespace contest {

bool ParseCount(std::string_view digits, long& value) {
  if (digits.empty() || digits.size() > 9) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::optional<FilePlace> ParseFilePlace(std::string_view location) {
  std::size_t second = location.rfind(':');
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
