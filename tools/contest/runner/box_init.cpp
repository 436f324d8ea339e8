#include "tools/contest/runner/box_init.h"

#include <charconv>

namespace contest {

std::optional<ProgramEnd> ParseProgramEnd(std::string_view report) {
  ProgramEnd end;
  std::string_view number;
  if (report.starts_with("exited ")) {
    number = report.substr(7);
  } else if (report.starts_with("signalled ")) {
    end.signalled = true;
    number = report.substr(10);
  } else {
    return std::nullopt;
  }
  if (!number.ends_with('\n')) return std::nullopt;
  number.remove_suffix(1);
  const auto [rest, error] =
      std::from_chars(number.data(), number.data() + number.size(), end.value);
  if (error != std::errc() || rest != number.data() + number.size()) return std::nullopt;
  return end;
}

}  // namespace contest
