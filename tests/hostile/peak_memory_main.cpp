// Starts a program as the child of this small process and reports the child's peak resident
// memory on descriptor 3. A child forked straight from the large test process would carry that
// process's memory in its peak: the kernel keeps the highest mark of the memory a process held
// before exec. Exits with the child's exit code, or 128 + the signal that ended it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

constexpr int kReport = 3;

int main(int argc, char** argv) {
  if (argc != 2 || ::fcntl(kReport, F_SETFD, FD_CLOEXEC) != 0) return 125;
  const pid_t child = ::fork();
  if (child == 0) {
    char* child_argv[] = {argv[1], nullptr};
    ::execve(argv[1], child_argv, environ);
    ::_exit(126);
  }
  if (child < 0) return 125;
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 125;
  }
  ::dprintf(kReport, "%ld\n", usage.ru_maxrss);  // KiB
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
