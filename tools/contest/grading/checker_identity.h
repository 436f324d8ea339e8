// The identity every checker program carries (see checkers/CMakeLists.txt): the checker's name
// and the version of the build it came from, read from the file without running it, so that a
// copy under any name is known for what it is.
#pragma once

#include <optional>
#include <string>

namespace contest {

struct CheckerIdentity {
  std::string name;     // one of kCheckerNames
  std::string version;  // the project's version of its build
};

// Empty when the file cannot be read or carries no identity of a checker this build makes.
std::optional<CheckerIdentity> ReadCheckerIdentity(const std::string& path);

}  // namespace contest
