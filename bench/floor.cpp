// The floor for a checker that must look at every byte: plain read() calls into a 1 MiB
// buffer and the sum of the decimal digit runs, with none of the text reader's rules.
// bench_floor FILE... prints the bytes read and the sum.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

unsigned char buffer[1 << 20];

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t bytes = 0;
  std::uint64_t sum = 0;
  for (int i = 1; i < argc; ++i) {
    int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "%s: %s\n", argv[i], std::strerror(errno));
      return 1;
    }
    // A run of digits may go on across two reads and ends at the first other byte.
    std::uint64_t run = 0;
    for (;;) {
      ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[i], std::strerror(errno));
        return 1;
      }
      if (got == 0) break;
      bytes += static_cast<std::uint64_t>(got);
      for (ssize_t k = 0; k < got; ++k) {
        unsigned digit = buffer[k] - static_cast<unsigned>('0');
        if (digit < 10) {
          run = run * 10 + digit;
        } else {
          sum += run;
          run = 0;
        }
      }
    }
    sum += run;
    ::close(fd);
  }
  std::printf("%llu %llu\n", static_cast<unsigned long long>(bytes),
              static_cast<unsigned long long>(sum));
  return 0;
}
