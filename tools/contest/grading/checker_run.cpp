/*
 * Runs one checker process and turns what became of it into a CheckerRun, then into a line of text
 * for people. RunCheckerProgram maps the process library's result to the smaller set of ends used
 * here. DescribeFailure words that end and adds the most telling console line, for which it asks
 * FindRuntimeError. No state is kept between calls.
 */
#include "tools/contest/grading/checker_run.h"

#include <cstring>

#include "testlib/messages.h"
#include "tools/contest/files/file_place.h"
#include "tools/process/process.h"

namespace contest {

namespace {

// Far more than any checker writes; a runaway program cannot fill the memory.
constexpr std::size_t kConsoleLimit = 64 * 1024;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && (text.front() == '\r' || text.front() == '\n' || text.front() == ' ')) {
    text.remove_prefix(1);
  }
  return text;
}

std::optional<RuntimeErrorLine> ParseRuntimeErrorLine(std::string_view line) {
  const std::string_view whole = line;
  if (!line.starts_with(testlib::kRunTimeErrorStart)) return std::nullopt;
  line.remove_prefix(testlib::kRunTimeErrorStart.size());
  // The first " at " separates code from location, so a location that contains " at " itself stays
  // whole.
  std::size_t at = line.find(" at ");
  long code = 0;
  if (at == std::string_view::npos || !ParseCount(line.substr(0, at), code)) return std::nullopt;
  std::string_view location = line.substr(at + 4);
  // The closing full stop is required, so a line cut off before it is not taken for an error line.
  if (location.empty() || location.back() != '.') return std::nullopt;
  location.remove_suffix(1);

  RuntimeErrorLine error;
  error.text = std::string(whole);
  error.code = static_cast<int>(code);
  error.location = std::string(location);
  // A location of another kind, such as "create ROUTE.grd", is kept as text only: file stays
  // empty, line and column 0.
  if (std::optional<FilePlace> place = ParseFilePlace(location)) {
    error.file = std::move(place->file);
    error.line = place->line;
    error.column = place->column;
  }
  return error;
}

}  // namespace

CheckerRun RunCheckerProgram(const std::string& program, const std::string& work_dir) {
  process::Launch launch;
  launch.argv = {program};
  launch.work_dir = work_dir;
  launch.capture_limit = kConsoleLimit;
  launch.timeout = kProgramTimeLimit;
  process::Result result = process::RunProcess(launch);
  CheckerRun run;
  run.console = std::move(result.output);
  switch (result.end) {
    case process::Result::End::kExited:
      run.end = CheckerRun::End::kExited;
      run.exit_code = result.exit_code;
      break;
    case process::Result::End::kSignalled:
    case process::Result::End::kStopped:
    case process::Result::End::kOverLimit:  // no limit is watched for a checker
      run.end = CheckerRun::End::kSignalled;
      run.signal = result.signal;
      break;
    case process::Result::End::kTimedOut:
      run.end = CheckerRun::End::kTimedOut;
      break;
    case process::Result::End::kNotStarted:
      // run.end needs no assignment here, as a CheckerRun starts out as kNotStarted.
      run.start_error = result.start_error;
      break;
  }
  return run;
}

std::optional<RuntimeErrorLine> FindRuntimeError(std::string_view console) {
  while (!console.empty()) {
    // Splitting at either byte turns CR LF into an extra empty line, which matches nothing.
    // Without a line end, `end` is npos and substr takes all that is left.
    std::size_t end = console.find_first_of("\r\n");
    std::optional<RuntimeErrorLine> found = ParseRuntimeErrorLine(console.substr(0, end));
    if (found) return found;
    if (end == std::string_view::npos) break;
    console.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::string DescribeFailure(const CheckerRun& run) {
  std::string why;
  switch (run.end) {
    case CheckerRun::End::kNotStarted:
      // Returns at once, since a program that never started has no console text to add.
      return std::string("could not be started: ") + std::strerror(run.start_error);
    case CheckerRun::End::kTimedOut:
      why = "stopped after " + std::to_string(kProgramTimeLimit.count()) + " s";
      break;
    case CheckerRun::End::kSignalled:
      why = "killed by signal " + std::to_string(run.signal);
      break;
    case CheckerRun::End::kExited:
      why = "exit code " + std::to_string(run.exit_code);
      break;
  }
  // Without trimming, the line end that closes the console would make its last line empty.
  std::string_view console = Trimmed(run.console);
  std::optional<RuntimeErrorLine> error = FindRuntimeError(console);
  // An error line anywhere in the console is preferred to the last line, which may be unrelated.
  if (error) return why + ": " + error->text;
  if (!console.empty()) {
    std::size_t last_line = console.find_last_of("\r\n");
    if (last_line != std::string_view::npos) console.remove_prefix(last_line + 1);
    why.append(": ").append(console);
  }
  return why;
}

}  // namespace contest
