// Places in files as the run-time error line names them: "path:line:column".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace contest {

struct FilePlace {
  std::string file;
  long line = 0;
  long column = 0;
};

// The place `location` names, when it names one; the path may hold colons itself.
std::optional<FilePlace> ParseFilePlace(std::string_view location);

// A count of one to nine decimal digits and nothing else.
bool ParseCount(std::string_view digits, long& value);

}  // namespace contest
