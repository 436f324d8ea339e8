// The floors a checker is measured against, on the files the checker reads:
//
//   bench_floor FILE...              sums every integer with a SIMD parser (floor_kernel.h)
//   bench_floor --read-only FILE...  only reads the files into the block, from the page cache
//
// Both read() into a 128 KiB block. For each file one line gives its bytes and the sum of its
// integers (0 with --read-only), wrapped at 64 bits and printed as signed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace floor_baseline {
std::uint64_t SumBlock(const unsigned char* bytes, std::size_t size);
}
namespace floor_avx2 {
std::uint64_t SumBlock(const unsigned char* bytes, std::size_t size);
}

namespace {

constexpr std::size_t kBlock = 128 * 1024;
constexpr std::size_t kCarryRoom = 64;  // the longest run that may go on in the next block
constexpr std::size_t kPadding = 72;

alignas(64) unsigned char buffer[kCarryRoom + kBlock + kPadding];

bool IsRunByte(unsigned char byte) {
  return byte == '-' || (byte >= '0' && byte <= '9');
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool read_only = argc > 1 && std::string_view(argv[1]) == "--read-only";
  if (read_only) ++first;
  const auto sum_block =
      __builtin_cpu_supports("avx2") ? floor_avx2::SumBlock : floor_baseline::SumBlock;
  for (int i = first; i < argc; ++i) {
    int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "%s: %s\n", argv[i], std::strerror(errno));
      return 1;
    }
    std::uint64_t bytes = 0;
    std::uint64_t sum = 0;
    std::size_t carried = 0;  // bytes of an unfinished run, moved to the front of the block
    for (;;) {
      ssize_t got = ::read(fd, buffer + carried, kBlock);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[i], std::strerror(errno));
        return 1;
      }
      bytes += static_cast<std::uint64_t>(got);
      if (read_only) {
        if (got == 0) break;
        continue;
      }
      std::size_t size = carried + static_cast<std::size_t>(got);
      // Unless the file has ended, a run at the end of the block waits for the next one.
      std::size_t ready = size;
      if (got > 0) {
        while (ready > 0 && size - ready <= kCarryRoom && IsRunByte(buffer[ready - 1])) --ready;
        if (size - ready > kCarryRoom) {
          std::fprintf(stderr, "%s: a run of more than %zu digits\n", argv[i], kCarryRoom);
          return 1;
        }
      }
      unsigned char tail[kCarryRoom];
      carried = size - ready;
      std::memcpy(tail, buffer + ready, carried);
      std::memset(buffer + ready, 0, kPadding);
      sum += sum_block(buffer, ready);
      if (got == 0) break;
      std::memcpy(buffer, tail, carried);
    }
    ::close(fd);
    std::printf("%llu %lld\n", static_cast<unsigned long long>(bytes), static_cast<long long>(sum));
  }
  return 0;
}
