#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace hostile {

RunOutcome RunProgram(const std::filesystem::path& program, const std::filesystem::path& work,
                      const RunLimits& limits) {
  RunOutcome outcome;
  int console[2];
  int report[2] = {-1, -1};
  if (::pipe2(console, O_CLOEXEC) != 0) return outcome;
  if (limits.measure_memory && ::pipe2(report, O_CLOEXEC) != 0) {
    ::close(console[0]);
    ::close(console[1]);
    return outcome;
  }
  // Everything the child needs is built before fork: after it only async-signal-safe calls.
  std::string program_path = program.string();
  std::string measuring_path = HOSTILE_PEAK_MEMORY_PROGRAM;
  std::string work_path = work.string();
  char* plain_argv[] = {program_path.data(), nullptr};
  char* measuring_argv[] = {measuring_path.data(), program_path.data(), nullptr};
  char** argv = limits.measure_memory ? measuring_argv : plain_argv;
  rlimit file_size{};
  if (limits.file_size) file_size = {*limits.file_size, *limits.file_size};

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);  // a group of its own, so that a timeout ends everything it started
    int null_input = ::open("/dev/null", O_RDONLY);
    if (null_input < 0 || ::dup2(null_input, 0) < 0 || ::dup2(console[1], 1) < 0) ::_exit(250);
    if (null_input != 0) ::close(null_input);
    if (limits.measure_memory && ::dup2(report[1], 3) < 0) ::_exit(250);
    if (::chdir(work_path.c_str()) != 0) ::_exit(251);
    if (limits.file_size && ::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(252);
    ::execve(argv[0], argv, environ);
    ::_exit(253);
  }
  if (child > 0) ::setpgid(child, child);  // also here, in case the child is not there yet
  ::close(console[1]);
  if (limits.measure_memory) ::close(report[1]);
  if (child < 0) {
    ::close(console[0]);
    if (limits.measure_memory) ::close(report[0]);
    return outcome;
  }

  const auto deadline = start + limits.timeout;
  pollfd reading{console[0], POLLIN, 0};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timed_out = true;
      ::kill(-child, SIGKILL);
      break;
    }
    int ready = ::poll(&reading, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char chunk[4096];
    ssize_t got = ::read(console[0], chunk, sizeof chunk);
    if (got <= 0) break;  // every writer has closed the console
    outcome.console.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(console[0]);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (limits.measure_memory) {
    char text[32] = {};
    ssize_t got = ::read(report[0], text, sizeof text - 1);
    ::close(report[0]);
    if (got > 0) outcome.peak_rss_bytes = std::strtoull(text, nullptr, 10) * 1024;  // from KiB
  }
  return outcome;
}

}  // namespace hostile
