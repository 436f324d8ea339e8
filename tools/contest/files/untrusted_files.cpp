/*
 * Copies, writes and removes files by system calls, reporting failures as text built from errno.
 * CopyUntrustedFile opens the source first and judges the open descriptor, so what is checked is
 * the very file that is read, and only then creates the target. It and WriteNewFile share
 * CreateNew and WriteAll, and both unlink their own unfinished file on failure, so a partial one
 * is not left as a result.
 */
#include "tools/contest/files/untrusted_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace contest {

namespace {

std::string ErrorText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// A write may take only part: if 4 of 10 bytes go out, the pointer moves by 4 and the loop goes on
// with 6. An interrupted call is repeated.
bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t wrote = ::write(fd, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// Fails when the name is taken, even by a dangling link, so callers must clear an old file first.
int CreateNew(const std::string& path, unsigned mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

}  // namespace

std::string InDirectory(const std::string& dir, const std::string& name) {
  // An empty dir gives the bare name; adding a slash would point at the root directory instead.
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsPlainFile(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

CopyResult CopyUntrustedFile(const std::string& from, const std::string& to, std::uint64_t cap,
                             unsigned mode) {
  CopyResult result;
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before the type check
  // could refuse it.
  const int source = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) {
    result.why = ErrorText(from, errno);
    return result;
  }
  struct stat info;
  if (::fstat(source, &info) != 0) {
    result.why = ErrorText(from, errno);
  } else if (!S_ISREG(info.st_mode)) {
    result.why = from + ": not a plain file";
  } else if (info.st_nlink > 1) {
    result.why = from + ": a file with other names (hard links) is not taken";
  } else if (static_cast<std::uint64_t>(info.st_size) > cap) {
    result.too_large = true;
  }
  if (!result.why.empty() || result.too_large) {
    ::close(source);
    return result;
  }
  const int target = CreateNew(to, mode);
  if (target >= 0) ::fchmod(target, mode);  // as asked, whatever the umask
  if (target < 0) {
    result.why = ErrorText(to, errno);
    ::close(source);
    return result;
  }
  std::uint64_t total = 0;
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(source, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.why = ErrorText(from, errno);
      break;
    }
    if (got == 0) {
      result.copied = true;
      break;
    }
    total += static_cast<std::uint64_t>(got);
    if (total > cap) {  // it grew after the look at its size
      result.too_large = true;
      break;
    }
    if (!WriteAll(target, chunk, static_cast<std::size_t>(got))) {
      result.why = ErrorText(to, errno);
      break;
    }
  }
  ::close(source);
  // The system may report a delayed write error only at close, so a copy counts as done only after
  // this succeeds.
  if (::close(target) != 0 && result.copied) {
    result.copied = false;
    result.why = ErrorText(to, errno);
  }
  if (!result.copied) ::unlink(to.c_str());
  return result;
}

bool WriteNewFile(const std::string& path, const std::string& bytes, std::string& why) {
  const int fd = CreateNew(path, 0644);
  if (fd < 0) {
    why = ErrorText(path, errno);
    return false;
  }
  bool written = WriteAll(fd, bytes.data(), bytes.size());
  // Saved at once, because close and unlink may overwrite errno.
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    why = ErrorText(path, error);
    ::unlink(path.c_str());
  }
  return written;
}

bool RemoveIfPresent(const std::string& path, std::string& why) {
  // A link is removed itself, not its target; a directory makes unlink fail and so returns false.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  why = ErrorText("cannot remove " + path, errno);
  return false;
}

}  // namespace contest
