// File descriptors that close themselves: every descriptor the tool opens is owned by one of
// these, so that no early return or exception leaves one open, and the close of a file that was
// written is checked where it matters.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace process {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  int get() const noexcept { return fd_; }
  bool is_open() const noexcept { return fd_ >= 0; }

  void Reset(int fd) noexcept {
    Close();
    fd_ = fd;
  }

  // Gives the descriptor up: the caller owns it now.
  int Release() noexcept { return std::exchange(fd_, -1); }

  // Closes it now: 0, or the errno of a close that failed (the last bytes written may be lost).
  int Close() noexcept {
    if (fd_ < 0) return 0;
    const int result = ::close(Release());
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

// Both ends close-on-exec: a program gets an end only by its being made one of its standard
// files.
struct Pipe {
  Descriptor read;
  Descriptor write;

  // False, with errno set, when the kernel gives no pipe.
  bool Open() noexcept {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    read.Reset(ends[0]);
    write.Reset(ends[1]);
    return true;
  }
};

}  // namespace process
