#include "tools/contest/runner/work_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

namespace contest {

namespace {

// Where only root, or only this user, makes files.
std::string LockDirectory() {
  return ::geteuid() == 0 ? std::string("/run/contest-work-locks")
                          : "/tmp/contest-work-locks-" + std::to_string(::geteuid());
}

// The lock directory, made if missing; empty, with `why`, when it is not this user's alone.
std::string OwnLockDirectory(std::string& why) {
  const std::string dir = LockDirectory();
  ::mkdir(dir.c_str(), 0700);
  struct stat info;
  if (::lstat(dir.c_str(), &info) != 0) {
    why = dir + ": " + std::strerror(errno);
    return {};
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
    why = dir + " is not a directory of this user's alone";
    return {};
  }
  return dir;
}

// The byte a task's lock covers: its place; every task's is the whole file.
struct flock Range(std::optional<std::size_t> task) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = task ? static_cast<off_t>(*task) : 0;
  range.l_len = task ? 1 : 0;
  return range;
}

// Locks `task` in `fd`; else the process that holds it (0: one this process cannot see), or
// nothing with `why`.
bool Lock(int fd, std::optional<std::size_t> task, long& holder, std::string& why) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct flock range = Range(task);
    if (::fcntl(fd, F_SETLK, &range) == 0) return true;
    if (errno != EACCES && errno != EAGAIN) break;
    range = Range(task);
    if (::fcntl(fd, F_GETLK, &range) != 0) break;
    if (range.l_type != F_UNLCK) {  // else it ended meanwhile: try again
      holder = range.l_pid;
      return false;
    }
  }
  why = std::strerror(errno);
  return false;
}

// "pid 4242, contest run contest work/anna": the process and its command line, as far as this
// process can see it; a byte that could end or forge a line shows as '?'.
std::string ProcessText(long pid) {
  if (pid <= 0) return "a process of another PID namespace";
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string line(std::istreambuf_iterator<char>(file), {});
  while (!line.empty() && line.back() == '\0') line.pop_back();
  for (char& c : line) {
    if (c == '\0') c = ' ';
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return "pid " + std::to_string(pid) + (line.empty() ? "" : ", " + line);
}

}  // namespace

WorkLocks::~WorkLocks() {
  for (int fd : files_) ::close(fd);
}

std::optional<WorkLocks> WorkLocks::Take(std::string_view command,
                                         const std::vector<std::string>& work_dirs,
                                         std::optional<std::size_t> task) {
  WorkLocks locks;
  std::string why;
  const std::string dir = OwnLockDirectory(why);
  for (std::size_t i = 0; i < work_dirs.size() && why.empty(); ++i) {
    const std::string& work_dir = work_dirs[i];
    struct stat info;
    if (::stat(work_dir.c_str(), &info) != 0) {
      why = work_dir + ": " + std::strerror(errno);
      break;
    }
    // Named by the directory itself, whatever path leads to it.
    const std::string file =
        dir + "/" + std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      why = file + ": " + std::strerror(errno);
      break;
    }
    locks.files_.push_back(fd);
    long holder = -1;
    if (Lock(fd, task, holder, why)) continue;
    if (holder < 0) {
      why = work_dir + ": " + why;
      break;
    }
    std::cerr << "contest " << command << ": another runner works in " << work_dir << ": "
              << ProcessText(holder) << "; wait until it ends, or stop it, and run again\n";
    return std::nullopt;
  }
  if (!why.empty()) {
    std::cerr << "contest " << command << ": cannot lock the working directories: " << why << "\n";
    return std::nullopt;
  }
  return locks;
}

}  // namespace contest
