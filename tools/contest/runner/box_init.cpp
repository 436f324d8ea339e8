/*
 * Takes a report apart from both ends: the prefix tells an exit from a signal, the closing newline
 * shows the line is whole, and what is left must be a decimal number.
 */
#include "tools/contest/runner/box_init.h"

#include <climits>

#include "tools/contest/files/decimal.h"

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
  const std::optional<std::uint64_t> value = ParseDecimal(number);
  // The cast below needs a value that an int can hold.
  if (!value || *value > INT_MAX) return std::nullopt;
  end.value = static_cast<int>(*value);
  return end;
}

}  // namespace contest
