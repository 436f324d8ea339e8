// A text on one line of a record of the tool's: its backslashes and line ends written as \\, \n
// and \r, so that any path or message fits one line and reads back as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace contest {

std::string EscapedLine(std::string_view text);
// Empty when `line` holds a backslash that no escape follows.
std::optional<std::string> UnescapedLine(std::string_view line);

}  // namespace contest
