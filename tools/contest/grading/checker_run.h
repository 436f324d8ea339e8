// Starting an installed checker program the way a runner does: its path as argv[0], the
// working directory as the current directory, no input, and its console captured.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace contest {

// A checker reads a few small files; one that runs this long is stuck and is stopped.
inline constexpr std::chrono::seconds kProgramTimeLimit{60};

struct CheckerRun {
  enum class End { kExited, kSignalled, kTimedOut, kNotStarted };
  End end = End::kNotStarted;
  int exit_code = 0;    // when kExited
  int signal = 0;       // when kSignalled
  int start_error = 0;  // errno of the failed chdir or exec, when kNotStarted
  std::string console;  // standard output and standard error, interleaved as written

  bool Succeeded() const { return end == End::kExited && exit_code == 0; }
};

// Safe to call from several threads at once.
CheckerRun RunCheckerProgram(const std::string& program, const std::string& work_dir);

// "Runtime error NNN at LOCATION." as a checker writes it before it ends.
struct RuntimeErrorLine {
  std::string text;  // the line itself, without its line end
  int code = 0;
  std::string location;
  // When the location is a place in a file ("path:line:column").
  std::string file;
  long line = 0;
  long column = 0;
};

std::optional<RuntimeErrorLine> FindRuntimeError(std::string_view console);

// How a run that did not succeed ended, in one line: the exit code and the console's line
// that says why (the run-time error line when there is one).
std::string DescribeFailure(const CheckerRun& run);

}  // namespace contest
