/*
 * Opens a path read-only, keeps the descriptor only when fstat finds a regular file, and hands out
 * its bytes. ReadSmallFile drives a FileReader in the order it needs: open() is checked first,
 * Read is called until it returns 0, and failed() then tells an error from the end of the file.
 */
#include "tools/contest/files/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace contest {

FileReader::FileReader(const std::string& path, Links links, std::string& why) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the fstat below then turns
  // it down.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::kRefused ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    why = path + ": " + std::strerror(errno);
    return;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = path + ": not a plain file";
    ::close(fd);
    return;
  }
  fd_ = fd;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t FileReader::Read(char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, size);
    if (got < 0 && errno == EINTR) continue;
    failed_ = got < 0;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

std::optional<std::string> ReadSmallFile(const std::string& path, Links links, std::size_t cap) {
  std::string why;
  FileReader reader(path, links, why);
  if (!reader.open()) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  while (const std::size_t got = reader.Read(chunk, sizeof chunk)) {
    bytes.append(chunk, got);
    // Tested after each chunk, so a huge file is given up at most one chunk past the cap.
    if (bytes.size() > cap) return std::nullopt;
  }
  if (reader.failed()) return std::nullopt;
  return bytes;
}

}  // namespace contest
