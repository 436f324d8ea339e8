/*
 * Opens files and reads them in bounded steps. Opening records the descriptor, the file's status
 * and any error in one value, and reading relies on that status, not on a fresh look at the path.
 * One chunked loop does the work for both forms of ReadUntrusted and for the read by path; the
 * jury's own files can also be read whole through a stream.
 */
#include "tools/contest/files/file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace contest {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

UntrustedFile Open(const std::string& path, int flags) {
  UntrustedFile file;
  // O_NONBLOCK lets the open of a FIFO return without a writer, and O_CLOEXEC keeps the descriptor
  // from programs started later.
  file.fd.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags));
  // When the open fails, fstat is not tried, so errno is still the open's.
  if (!file.fd.is_open() || ::fstat(file.fd.get(), &file.info) != 0) file.error = errno;
  return file;
}

}  // namespace

UntrustedFile OpenUntrusted(const std::string& path) {
  return Open(path, O_NOFOLLOW);
}

UntrustedFile OpenJuryFile(const std::string& path) {
  return Open(path, 0);
}

std::size_t ReadSome(const UntrustedFile& file, char* into, std::size_t size, int& error) {
  for (;;) {
    const ssize_t got = ::read(file.fd.get(), into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    // A read broken off by a signal is simply tried again.
    if (errno != EINTR) {
      error = errno;
      return 0;
    }
  }
}

ReadEnd ReadUntrusted(const UntrustedFile& file, std::uint64_t cap,
                      const std::function<bool(std::string_view)>& take, int& error) {
  if (file.error != 0) {
    error = file.error;
    return ReadEnd::kFailed;
  }
  if (!S_ISREG(file.info.st_mode)) return ReadEnd::kNotPlain;
  const auto size = static_cast<std::uint64_t>(file.info.st_size);
  // A file of exactly `cap` bytes is still read.
  if (size > cap) return ReadEnd::kTooLarge;
  char chunk[kChunkBytes];
  // `left` starts from the size at the open, so bytes added later are not asked for: 150000 bytes
  // are read as 65536, 65536 and 18928.
  for (std::uint64_t left = size; left > 0;) {
    int failed = 0;
    const std::size_t got =
        ReadSome(file, chunk, left < sizeof chunk ? left : sizeof chunk, failed);
    if (failed != 0) {
      error = failed;
      return ReadEnd::kFailed;
    }
    if (got == 0) break;  // it shrank since the open
    if (!take(std::string_view(chunk, got))) return ReadEnd::kStopped;
    left -= got;
  }
  return ReadEnd::kRead;
}

ReadEnd ReadUntrusted(const UntrustedFile& file, std::uint64_t cap, std::string& bytes,
                      int& error) {
  return ReadUntrusted(
      file, cap,
      [&bytes](std::string_view chunk) {
        bytes.append(chunk);
        return true;
      },
      error);
}

ReadEnd ReadUntrustedFile(const std::string& path, std::uint64_t cap, std::string& bytes,
                          int& error) {
  const UntrustedFile file = OpenUntrusted(path);
  // The overload below appends, so without this a refused file would leave the caller's old bytes
  // in place.
  bytes.clear();
  return ReadUntrusted(file, cap, bytes, error);
}

std::optional<std::string> ReadTrustedFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // An empty file is not this case: it gives an empty string, not an empty optional.
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace contest
