// The host layer on POSIX systems.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "testlib/host.h"
#include "testlib/read_limit.h"

namespace testlib::host {

namespace {

std::uint16_t HarnessError(int errnum) {
  switch (errnum) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kAccessDenied;
    default:
      return static_cast<std::uint16_t>(errnum);
  }
}

// A write that finds no room is the disk write error; any other failure keeps its number.
std::uint16_t WriteError(int errnum) {
  return errnum == ENOSPC || errnum == EDQUOT ? kDiskWriteError : HarnessError(errnum);
}

int OpenRetried(const std::string& path, int flags) {
  int fd;
  do fd = ::open(path.c_str(), flags);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// A link in the working directory fails to open (ELOOP); O_NONBLOCK keeps a FIFO without a
// writer from blocking the open, and the type check below then refuses it. A jury file must
// be a regular file once links are followed: a FIFO or a device there reads as missing.
Opened Open(const std::string& path, int mode, Trust trust, bool needs_write_bit) {
  int flags = mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (trust == Trust::kContestant) flags |= O_NOFOLLOW;
  int fd = OpenRetried(path, flags);
  // A program that is still running refuses a write open (ETXTBSY). It is there all the same,
  // and nothing is ever written through this handle, so it is opened for reading instead.
  if (fd < 0 && errno == ETXTBSY && mode == O_RDWR) {
    fd = OpenRetried(path, (flags & ~O_ACCMODE) | O_RDONLY);
  }
  if (fd < 0) return {kNoHandle, HarnessError(errno)};

  struct stat info;
  std::uint16_t error = 0;
  if (::fstat(fd, &info) != 0) {
    error = HarnessError(errno);
  } else if (S_ISDIR(info.st_mode)) {
    error = kAccessDenied;
  } else if (trust == Trust::kContestant && !S_ISREG(info.st_mode)) {
    error = kAccessDenied;
  } else if (!S_ISREG(info.st_mode)) {
    error = kFileNotFound;
  } else if (needs_write_bit && (info.st_mode & 0222) == 0) {
    error = kAccessDenied;  // read-only for root as well
  }
  if (error == 0) {
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) error = HarnessError(errno);
  }
  if (error != 0) {
    ::close(fd);
    return {kNoHandle, error};
  }
  if (trust == Trust::kContestant) LimitReads(fd, static_cast<std::uint64_t>(info.st_size));
  return {fd, 0};
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

Opened OpenForReading(const std::string& path, Trust trust) {
  return Open(path, O_RDONLY, trust, false);
}

Opened OpenForReadWrite(const std::string& path, Trust trust) {
  return Open(path, O_RDWR, trust, true);
}

std::size_t ReadBytes(int handle, void* buffer, std::size_t size, std::uint16_t& error) {
  size = AllowedRead(handle, size);
  if (size == 0) return 0;
  for (;;) {
    ssize_t got = ::read(handle, buffer, size);
    if (got >= 0) {
      CountRead(handle, static_cast<std::size_t>(got));
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      error = HarnessError(errno);
      return 0;
    }
  }
}

std::uint16_t CloseHandle(int handle) {
  ForgetLimit(handle);
  return ::close(handle) == 0 ? 0 : HarnessError(errno);
}

std::uint16_t WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return HarnessError(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

std::string ProgramPath(const char* argv0) {
  std::string name = argv0 != nullptr ? argv0 : "";
  if (name.find('/') != std::string::npos) return name;
  if (!name.empty()) {
    // What a shell ran: the first PATH entry holding an executable of that name.
    const char* path = ::getenv("PATH");
    std::string_view entries = path != nullptr ? path : "";
    while (true) {
      std::size_t colon = entries.find(':');
      std::string_view entry = entries.substr(0, colon);
      std::string candidate = entry.empty() ? std::string(".") : std::string(entry);
      candidate.append("/").append(name);
      if (IsExecutableFile(candidate)) return candidate;
      if (colon == std::string_view::npos) break;
      entries.remove_prefix(colon + 1);
    }
  }
  char image[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", image, sizeof image - 1);
  if (length > 0) return std::string(image, static_cast<std::size_t>(length));
  return name;
}

bool IsSeparator(char c) {
  return c == '/';
}

ReplacingFile::~ReplacingFile() {
  Discard();
}

void ReplacingFile::Discard() {
  if (handle_ != kNoHandle) ::close(handle_);
  handle_ = kNoHandle;
  if (!temporary_path_.empty()) ::unlink(temporary_path_.c_str());
  temporary_path_.clear();
}

std::uint16_t ReplacingFile::Create(const std::string& final_path) {
  struct stat existing;
  if (::lstat(final_path.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode) &&
      (S_ISDIR(existing.st_mode) || (existing.st_mode & 0222) == 0)) {
    return kAccessDenied;
  }
  final_path_ = final_path;
  std::string pattern = final_path + ".tmp-XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return HarnessError(errno);
  handle_ = fd;
  temporary_path_ = pattern;
  // mkostemp creates the file for its owner only; the tabulator may be another user, so give
  // it the mode a plain create would have had. A file system without modes refuses this and
  // needs none, so the grade file is written all the same.
  mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  return 0;
}

std::uint16_t ReplacingFile::Write(const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t put = ::write(handle_, next, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return WriteError(errno);
    }
    next += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

namespace {

bool ReadWhole(int fd, std::string& bytes) {
  bytes.clear();
  char block[4096];
  for (off_t at = 0;;) {
    ssize_t got = ::pread(fd, block, sizeof block, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(block, static_cast<std::size_t>(got));
    at += got;
  }
}

enum class AtFinalName { kOurFile, kSameBytes, kOther };

// What `path` names, opened without following a link: the file written through `fd`, another
// regular file with exactly its bytes (another run of the same checker in the same directory
// got there first), or anything else.
AtFinalName FindAtFinalName(const std::string& path, int fd, const struct stat& written) {
  int other = OpenRetried(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (other < 0) return AtFinalName::kOther;
  struct stat info;
  AtFinalName found = AtFinalName::kOther;
  std::string ours;
  std::string theirs;
  if (::fstat(other, &info) != 0) {
    found = AtFinalName::kOther;
  } else if (info.st_dev == written.st_dev && info.st_ino == written.st_ino) {
    found = AtFinalName::kOurFile;
  } else if (S_ISREG(info.st_mode) && info.st_size == written.st_size && ReadWhole(fd, ours) &&
             ReadWhole(other, theirs) && ours == theirs) {
    found = AtFinalName::kSameBytes;
  }
  ::close(other);
  return found;
}

// Removes every name of `file` in `directory`: where a process in the working directory moved
// the temporary file to.
void RemoveNames(const std::string& directory, const struct stat& file) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_ino != file.st_ino) continue;
    struct stat info;
    if (::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_dev == file.st_dev && info.st_ino == file.st_ino) {
      ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
  }
  ::closedir(listing);
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// The rename goes by name, so a process in the working directory can put a file of its own at
// the temporary name first. Afterwards the final name must hold the file written through this
// handle (same device and inode, the handle still open so the inode cannot be reused), or
// bytes identical to it; otherwise the run fails, and neither the file at the final name nor
// any name left of ours stays behind.
std::uint16_t ReplacingFile::Commit() {
  int fd = handle_;
  handle_ = kNoHandle;
  // On disk before it carries the final name, so a crash cannot leave a short grade file.
  std::uint16_t error = ::fsync(fd) == 0 ? 0 : WriteError(errno);
  struct stat written;
  if (error == 0 && ::fstat(fd, &written) != 0) error = HarnessError(errno);
  bool renamed = false;
  if (error == 0) {
    renamed = ::rename(temporary_path_.c_str(), final_path_.c_str()) == 0;
    if (!renamed) error = HarnessError(errno);
  }
  if (renamed) {
    temporary_path_.clear();  // the name is no longer ours
    AtFinalName found = FindAtFinalName(final_path_, fd, written);
    if (found == AtFinalName::kOther) error = kAccessDenied;
    if (found != AtFinalName::kOurFile) RemoveNames(DirectoryOf(final_path_), written);
  }
  if (::close(fd) != 0 && error == 0) error = WriteError(errno);
  if (error != 0) {
    if (renamed) ::unlink(final_path_.c_str());
    Discard();
    return error;
  }
  return 0;
}

void PrepareProcess() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

void ExitNow(int code) {
  ::_exit(code);
}

}  // namespace testlib::host
