/*
 * Opens a file or directory and takes an exclusive flock on it, handing the caller the descriptor
 * that carries the lock. The two Try functions close it when flock fails, so there an open result
 * means a lock held.
 */
#include "tools/contest/files/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace contest {

namespace {

process::Descriptor OpenLock(const std::string& path) {
  // O_CLOEXEC matters here: a descriptor inherited by another program would keep the lock after
  // this one closed its own.
  return process::Descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

}  // namespace

process::Descriptor TryLock(const std::string& path) {
  process::Descriptor lock = OpenLock(path);
  if (lock.is_open() && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) lock.Close();
  return lock;
}

process::Descriptor WaitForLock(const std::string& path) {
  process::Descriptor lock = OpenLock(path);
  // Only a signal's interruption is tried again; another error ends the wait with the descriptor
  // open.
  while (lock.is_open() && ::flock(lock.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  return lock;
}

process::Descriptor TryLockDirectory(const std::string& path) {
  process::Descriptor lock(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (lock.is_open() && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) lock.Close();
  return lock;
}

}  // namespace contest
