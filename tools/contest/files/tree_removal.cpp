#include "tools/contest/files/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace contest {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One directory on the way down: its name in its parent and the identity of that parent, so
// that the way back up through ".." is known to lead where it came from.
struct Level {
  std::string name;
  dev_t parent_device;
  ino_t parent_inode;
};

std::string Failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The name of one entry of the directory, "." and ".." left out; empty when there is none.
std::optional<std::string> AnyEntry(int directory) {
  const int listed = ::dup(directory);
  if (listed < 0) return std::nullopt;
  DIR* listing = ::fdopendir(listed);
  if (listing == nullptr) {
    ::close(listed);
    return std::nullopt;
  }
  ::rewinddir(listing);
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(listing);
  return found;
}

}  // namespace

bool RemoveTree(const std::string& path, std::string& why) {
  int current = ::open(path.c_str(), kDirectoryFlags);
  if (current < 0) {
    if (errno == ENOENT) return true;
    if (errno != ENOTDIR && errno != ELOOP) {
      why = Failure("cannot open", path);
      return false;
    }
    if (::unlink(path.c_str()) == 0) return true;
    why = Failure("cannot remove", path);
    return false;
  }
  std::vector<Level> down;
  std::string shown = path;  // where the walk is, for the jury
  for (;;) {
    std::optional<std::string> entry = AnyEntry(current);
    if (entry) {
      struct stat info;
      if (::fstatat(current, entry->c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(info.st_mode)) {
        struct stat here;
        ::fstat(current, &here);
        ::fchmodat(current, entry->c_str(), 0700, 0);  // a program may have left it unreadable
        const int below = ::openat(current, entry->c_str(), kDirectoryFlags);
        if (below < 0) {
          why = Failure("cannot open", shown + "/" + *entry);
          break;
        }
        ::close(current);
        current = below;
        down.push_back({*entry, here.st_dev, here.st_ino});
        shown += "/" + *entry;
        continue;
      }
      if (::unlinkat(current, entry->c_str(), 0) != 0) {
        why = Failure("cannot remove", shown + "/" + *entry);
        break;
      }
      continue;
    }
    if (down.empty()) {
      ::close(current);
      if (::rmdir(path.c_str()) == 0) return true;
      why = Failure("cannot remove", path);
      return false;
    }
    const Level level = down.back();
    down.pop_back();
    const int above = ::openat(current, "..", kDirectoryFlags);
    struct stat info;
    if (above < 0 || ::fstat(above, &info) != 0 || info.st_dev != level.parent_device ||
        info.st_ino != level.parent_inode) {
      errno = above < 0 ? errno : ESTALE;
      why = Failure("the tree moved while it was removed, at", shown);
      if (above >= 0) ::close(above);
      break;
    }
    ::close(current);
    current = above;
    shown.resize(shown.size() - level.name.size() - 1);
    if (::unlinkat(current, level.name.c_str(), AT_REMOVEDIR) != 0) {
      why = Failure("cannot remove", shown + "/" + level.name);
      break;
    }
  }
  ::close(current);
  return false;
}

}  // namespace contest
