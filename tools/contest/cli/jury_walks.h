// Each checker's reads of one test's jury files, walked with the harness's reader in the
// checker's order: where the files make the checker read other than the jury meant, a finding
// says what the checker will do. Values a checker stops on where the dry run reaches them are
// left to the dry run; those it reaches only behind a valid answer are found here. A walk may
// look on along a line over what the checker's line skip passes, to say what it passes, and
// nowhere else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace contest {

struct TestFiles {
  std::string directory;  // ends with '/'
  std::string input;      // TASK.be<c>
  std::string answer;     // TASK.ki<c>
};

struct Finding {
  std::string file;  // one of TestFiles' names
  long line = 0;     // 0: the file as a whole
  std::string what;
};

using Findings = std::vector<Finding>;
using Walk = void (*)(const TestFiles& files, Findings& found);

struct CheckerWalk {
  std::string_view checker;
  Walk walk;
  bool reads_input;  // whether the checker reads the test input beyond opening it
};

// The walk of the checker named `checker`; nullptr when it has none.
const CheckerWalk* WalkOf(std::string_view checker);

}  // namespace contest
