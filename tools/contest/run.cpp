/*
 * Runs one program with a time limit, collects what it prints, and puts a failure into words.
 * RunProgram forks, learns over a second pipe whether the program could be started, reads its
 * output until the end or the deadline, and then reaps it. DescribeFailure turns that result into
 * one sentence, preferring a runtime error line found in the output and otherwise quoting the last
 * line.
 */
#include "tools/contest/run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace contest {

namespace {

// Far more than any checker writes; a runaway program cannot fill the memory.
constexpr std::size_t kConsoleLimit = 64 * 1024;

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && (text.front() == '\r' || text.front() == '\n' || text.front() == ' ')) {
    text.remove_prefix(1);
  }
  return text;
}

// Takes digits only, at most 9 of them, so the value cannot overflow and also fits an int. After a
// false return, value may hold a part of the number.
bool ParseNumber(std::string_view digits, long& value) {
  if (digits.empty() || digits.size() > 9) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::optional<RuntimeErrorLine> ParseRuntimeErrorLine(std::string_view line) {
  const std::string_view whole = line;
  constexpr std::string_view kPrefix = "Runtime error ";
  if (line.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  line.remove_prefix(kPrefix.size());
  std::size_t at = line.find(" at ");
  long code = 0;
  if (at == std::string_view::npos || !ParseNumber(line.substr(0, at), code)) return std::nullopt;
  std::string_view location = line.substr(at + 4);
  if (location.empty() || location.back() != '.') return std::nullopt;
  location.remove_suffix(1);

  RuntimeErrorLine error;
  error.text = std::string(whole);
  error.code = static_cast<int>(code);
  error.location = std::string(location);
  // The colons are sought from the right, so one inside the file name stays part of the name.
  std::size_t second = location.rfind(':');
  if (second != std::string_view::npos && second > 0) {
    std::size_t first = location.rfind(':', second - 1);
    long line_number = 0;
    long column = 0;
    if (first != std::string_view::npos && first > 0 &&
        ParseNumber(location.substr(first + 1, second - first - 1), line_number) &&
        ParseNumber(location.substr(second + 1), column)) {
      error.file = std::string(location.substr(0, first));
      error.line = line_number;
      error.column = column;
    }
  }
  return error;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::string& work_dir) {
  ProgramRun run;
  // Every descriptor is close-on-exec, so a checker started by another thread at the same
  // moment cannot hold this run's pipe open.
  int output[2];
  // Carries the child's errno when it cannot start the program. A successful execve closes the
  // write end, so the parent then reads 0 bytes.
  int start_status[2];
  if (::pipe2(output, O_CLOEXEC) != 0) {
    run.start_error = errno;
    return run;
  }
  if (::pipe2(start_status, O_CLOEXEC) != 0) {
    run.start_error = errno;
    CloseQuietly(output[0]);
    CloseQuietly(output[1]);
    return run;
  }
  // Copied before the fork, because argv needs writable text and the child must not allocate
  // memory.
  std::string argv0 = program;
  char* argv[] = {argv0.data(), nullptr};

  pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls from here on: the parent may have other threads.
    int null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The copies made by dup2 are not close-on-exec, so the program keeps these three descriptors
    // and no other of this run's.
    if (null_input >= 0) ::dup2(null_input, STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    // A failed chdir skips execve and is reported the same way, through errno. A relative program
    // path is looked up from work_dir.
    if (::chdir(work_dir.c_str()) == 0) ::execve(program.c_str(), argv, environ);
    int error = errno;
    ssize_t ignored = ::write(start_status[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  // The parent must drop its own write ends, or its reads would never come to an end of file.
  CloseQuietly(output[1]);
  CloseQuietly(start_status[1]);
  if (child < 0) {
    run.start_error = errno;
    CloseQuietly(output[0]);
    CloseQuietly(start_status[0]);
    return run;
  }

  int start_error = 0;
  ssize_t got;
  // Waits until the child has either become the program or reported why not.
  do got = ::read(start_status[0], &start_error, sizeof start_error);
  while (got < 0 && errno == EINTR);
  CloseQuietly(start_status[0]);

  // One fixed deadline for the whole run: each poll waits only for the time left, so a program
  // that keeps printing gains none.
  auto deadline = std::chrono::steady_clock::now() + kProgramTimeLimit;
  bool timed_out = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd ready = {output[0], POLLIN, 0};
    int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) continue;
    char buffer[4096];
    ssize_t read = ::read(output[0], buffer, sizeof buffer);
    if (read < 0 && errno == EINTR) continue;
    // End of file comes when no process holds the output open any more, which includes processes
    // the program started itself.
    if (read <= 0) break;
    // Past the limit the output is still read but dropped, so the program does not block on a full
    // pipe. With 65000 bytes held, 536 of a full buffer are kept, and after that none.
    std::size_t keep = std::min(static_cast<std::size_t>(read), kConsoleLimit - run.console.size());
    run.console.append(buffer, keep);
  }
  CloseQuietly(output[0]);
  if (timed_out) ::kill(child, SIGKILL);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The order matters: a child that failed to start exits with 127 and one stopped at the deadline
  // dies of SIGKILL, and neither must pass for the program's own end.
  if (got == static_cast<ssize_t>(sizeof start_error)) {
    run.start_error = start_error;
  } else if (timed_out) {
    run.end = ProgramRun::End::kTimedOut;
  } else if (WIFEXITED(status)) {
    run.end = ProgramRun::End::kExited;
    run.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.end = ProgramRun::End::kSignalled;
    run.signal = WTERMSIG(status);
  }
  return run;
}

// Gives the first matching line. Either character ends a line, so "\r\n" only adds an empty piece,
// which matches nothing.
std::optional<RuntimeErrorLine> FindRuntimeError(std::string_view console) {
  while (!console.empty()) {
    std::size_t end = console.find_first_of("\r\n");
    std::optional<RuntimeErrorLine> found = ParseRuntimeErrorLine(console.substr(0, end));
    if (found) return found;
    if (end == std::string_view::npos) break;
    console.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::string DescribeFailure(const ProgramRun& run) {
  std::string why;
  switch (run.end) {
    case ProgramRun::End::kNotStarted:
      return std::string("could not be started: ") + std::strerror(run.start_error);
    case ProgramRun::End::kTimedOut:
      why = "stopped after " + std::to_string(kProgramTimeLimit.count()) + " s";
      break;
    case ProgramRun::End::kSignalled:
      why = "killed by signal " + std::to_string(run.signal);
      break;
    case ProgramRun::End::kExited:
      why = "exit code " + std::to_string(run.exit_code);
      break;
  }
  std::string_view console = Trimmed(run.console);
  std::optional<RuntimeErrorLine> error = FindRuntimeError(console);
  if (error) return why + ": " + error->text;
  if (!console.empty()) {
    // The text is already trimmed, so what follows the last line end is not empty.
    std::size_t last_line = console.find_last_of("\r\n");
    if (last_line != std::string_view::npos) console.remove_prefix(last_line + 1);
    why.append(": ").append(console);
  }
  return why;
}

}  // namespace contest
