/*
 * Polls a child without blocking until it ends or the deadline passes.
 */
#include "tests/support/child_end.h"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>

#include <thread>

namespace test_support {

std::optional<int> WaitForEnd(pid_t pid, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return std::nullopt;
    // Tested after the poll, so even a bound of 0 collects a child that has already ended.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      // SIGKILL can't be caught; a signal only restarts the wait.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace test_support
