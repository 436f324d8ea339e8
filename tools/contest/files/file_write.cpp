/*
 * Writes files by descriptor, into a new file or an existing one, or replaces one through
 * testlib's ReplacingFile; it also removes them. The functions that write in several steps carry
 * one error along and skip later writing once it is set. In NewFile, path_ marks a file still to
 * be unlinked: Create sets it, a successful Finish clears it, and the destructor acts on what is
 * left.
 */
#include "tools/contest/files/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "testlib/host.h"
#include "tools/contest/files/file_paths.h"

namespace contest {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write that returned -1 moved no bytes, so the same ones are offered again.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    if (wrote == 0) return EIO;  // no progress: no byte would ever be written
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

NewFile::~NewFile() {
  fd_.Close();
  if (!path_.empty()) ::unlink(path_.c_str());
}

int NewFile::Create(const std::string& path, unsigned mode) {
  fd_.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd_.is_open()) return errno;
  // Set only after O_EXCL let the open succeed, so that the destructor does not unlink a file that
  // was there before.
  path_ = path;
  return 0;
}

int NewFile::Finish() {
  const int error = fd_.Close();
  if (error == 0) path_.clear();  // whole: no longer removed
  return error;
}

int WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode) {
  NewFile file;
  int error = file.Create(path, mode);
  if (error == 0) error = file.Write(bytes);
  if (error == 0) error = file.Finish();
  return error;
}

int WriteExistingFile(const std::string& path, std::string_view bytes) {
  process::Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.is_open()) return errno;
  const int error = WriteAll(fd.get(), bytes);
  const int closed = fd.Close();
  // The write's error comes first; a close that fails after a good write is still reported.
  return error != 0 ? error : closed;
}

std::uint16_t ReplaceFile(const std::string& path, std::string_view bytes) {
  testlib::host::ReplacingFile file;
  std::uint16_t error = file.Create(path);
  if (error == 0) error = file.Write(bytes.data(), bytes.size());
  if (error == 0) error = file.Commit();
  return error;
}

int RemoveIfPresent(const std::string& path) {
  // errno is looked at only when unlink failed.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

bool RemoveIfPresent(const std::string& path, std::string& why) {
  const int error = RemoveIfPresent(path);
  if (error != 0) why = ErrorText("cannot remove " + path, error);
  return error == 0;
}

}  // namespace contest
