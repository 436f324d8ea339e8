#include "tools/contest/files/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "tools/contest/files/file_write.h"
#include "tools/process/descriptor.h"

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

// Up to this many names are listed at a time: a directory is read once per batch, not once
// per entry, and a directory of millions of names costs no more memory than this.
constexpr std::size_t kBatch = 4096;

// Names of entries of the directory, "." and ".." left out, up to kBatch; none when it is
// empty.
std::vector<std::string> SomeEntries(int directory) {
  std::vector<std::string> names;
  process::Descriptor listed(::fcntl(directory, F_DUPFD_CLOEXEC, 0));
  if (!listed.is_open()) return names;
  DIR* listing = ::fdopendir(listed.get());
  if (listing == nullptr) return names;
  listed.Release();  // the listing's now, closed with it
  ::rewinddir(listing);
  while (const dirent* entry = names.size() < kBatch ? ::readdir(listing) : nullptr) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(listing);
  return names;
}

}  // namespace

bool RemoveTree(const std::string& path, std::string& why) {
  process::Descriptor current(::open(path.c_str(), kDirectoryFlags));
  if (!current.is_open()) {
    if (errno == ENOENT) return true;
    if (errno != ENOTDIR && errno != ELOOP) {
      why = Failure("cannot open", path);
      return false;
    }
    return RemoveIfPresent(path, why);
  }
  std::vector<Level> down;
  std::string shown = path;        // where the walk is, for the jury
  std::vector<std::string> batch;  // names of `current` still to remove, the last first
  for (;;) {
    if (batch.empty()) batch = SomeEntries(current.get());
    std::optional<std::string> entry;
    if (!batch.empty()) {
      entry = std::move(batch.back());
      batch.pop_back();
    }
    if (entry) {
      struct stat info;
      if (::fstatat(current.get(), entry->c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(info.st_mode)) {
        struct stat here;
        ::fstat(current.get(), &here);
        // A program may have left it unreadable.
        ::fchmodat(current.get(), entry->c_str(), 0700, 0);
        const int below = ::openat(current.get(), entry->c_str(), kDirectoryFlags);
        if (below < 0) {
          why = Failure("cannot open", shown + "/" + *entry);
          break;
        }
        current.Reset(below);
        batch.clear();  // listed anew on the way back up
        down.push_back({*entry, here.st_dev, here.st_ino});
        shown += "/" + *entry;
        continue;
      }
      if (::unlinkat(current.get(), entry->c_str(), 0) != 0 && errno != ENOENT) {
        why = Failure("cannot remove", shown + "/" + *entry);
        break;
      }
      continue;
    }
    if (down.empty()) {
      current.Close();
      if (::rmdir(path.c_str()) == 0) return true;
      why = Failure("cannot remove", path);
      return false;
    }
    const Level level = down.back();
    down.pop_back();
    process::Descriptor above(::openat(current.get(), "..", kDirectoryFlags));
    struct stat info;
    if (!above.is_open() || ::fstat(above.get(), &info) != 0 ||
        info.st_dev != level.parent_device || info.st_ino != level.parent_inode) {
      errno = !above.is_open() ? errno : ESTALE;
      why = Failure("the tree moved while it was removed, at", shown);
      break;
    }
    current = std::move(above);
    shown.resize(shown.size() - level.name.size() - 1);
    if (::unlinkat(current.get(), level.name.c_str(), AT_REMOVEDIR) != 0) {
      why = Failure("cannot remove", shown + "/" + level.name);
      break;
    }
  }
  return false;
}

}  // namespace contest
