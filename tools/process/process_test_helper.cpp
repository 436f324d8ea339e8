// Small deeds for the supervisor's tests, each the one thing a test needs a program to do.
//   spin MS        use MS milliseconds of CPU time in a child, wait for it, and exit 0
//   allocate MIB   touch MIB mebibytes in a child, wait for it, and exit 0
//   cores          print the cores this process may run on, one line
//   mask           print the signals blocked in this process as it started, one line
#include <linux/keyctl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long CpuMilliseconds() {
  rusage usage = {};
  ::getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
}

int InChild(void (*deed)(long), long amount) {
  pid_t child = ::fork();
  if (child == 0) {
    deed(amount);
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return 3;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 4;
}

void Spin(long milliseconds) {
  unsigned long counter = 0;
  while (CpuMilliseconds() < milliseconds) counter = counter + 1;
  std::printf("%lu\n", counter > 0 ? 1ul : 0ul);
}

void Allocate(long mebibytes) {
  std::vector<char> block(static_cast<std::size_t>(mebibytes) << 20);
  for (std::size_t i = 0; i < block.size(); i += 4096) block[i] = 1;
  std::printf("%d\n", block[block.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "spin") == 0) return InChild(Spin, std::atol(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "allocate") == 0) {
    return InChild(Allocate, std::atol(argv[2]));
  }
  if (argc == 2 && std::strcmp(argv[1], "cores") == 0) {
    cpu_set_t cpus;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 3;
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &cpus)) list += (list.empty() ? "" : ",") + std::to_string(cpu);
    }
    std::printf("%s\n", list.c_str());
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "mask") == 0) {
    sigset_t mask;
    if (::sigprocmask(SIG_SETMASK, nullptr, &mask) != 0) return 3;
    std::string list;
    for (int signal = 1; signal < NSIG; ++signal) {
      if (::sigismember(&mask, signal) == 1) {
        list += (list.empty() ? "" : ",") + std::to_string(signal);
      }
    }
    std::printf("blocked: %s\n", list.c_str());
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "keyring") == 0) {
    const long id = ::syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_SESSION_KEYRING, 0);
    std::printf("%ld\n", id);
    return 0;
  }
  return 2;
}
