// contest-box-init: see box_init.h. Only system calls and the C library's plain functions:
// this is the box's first process, and every failure here is the runner's, told by exit 126.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kInitFailed = 126;

int Descriptor(const char* text) {
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && fd > 2 && fd < 1024 ? static_cast<int>(fd) : -1;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

// In the program's process: the filter, then the program. Returns only on failure.
void StartProgram(std::string& filter, char** argv) {
  sock_fprog program{static_cast<unsigned short>(filter.size() / sizeof(sock_filter)),
                     reinterpret_cast<sock_filter*>(filter.data())};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    return;
  }
  ::execv(argv[0], argv);
}

void Report(int fd, const char* how, int value) {
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%s %d\n", how, value);
  if (length > 0) (void)!::write(fd, line, static_cast<std::size_t>(length));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) return kInitFailed;
  const int status_fd = Descriptor(argv[1]);
  const int filter_fd = Descriptor(argv[2]);
  if (status_fd < 0 || filter_fd < 0) return kInitFailed;
  std::string filter = ReadAll(filter_fd);
  ::close(filter_fd);
  if (filter.empty() || filter.size() % sizeof(sock_filter) != 0) return kInitFailed;
  const pid_t program = ::fork();
  if (program < 0) return kInitFailed;
  if (program == 0) {
    ::close(status_fd);
    StartProgram(filter, argv + 4);
    ::_exit(kInitFailed);
  }
  // The first process of the namespace reaps every orphan in it; the program's end ends the box.
  for (;;) {
    int status = 0;
    const pid_t ended = ::wait(&status);
    if (ended < 0) return kInitFailed;
    if (ended != program) continue;
    // Its own exit code is the program's as a shell gives it, for whoever reads only that.
    if (WIFSIGNALED(status)) {
      Report(status_fd, "signalled", WTERMSIG(status));
      return 128 + WTERMSIG(status);
    }
    Report(status_fd, "exited", WEXITSTATUS(status));
    return WEXITSTATUS(status);
  }
}
