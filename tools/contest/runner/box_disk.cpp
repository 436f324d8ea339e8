/*
 * Mounts a memory-backed file system for a box and clears away those left by runners that are
 * gone. The link between the two is the mount's source name, a fixed prefix followed by the
 * runner's name: MountBoxDisk writes it, and RemoveStaleBoxDisks finds it again in the kernel's
 * mount table and asks whether that runner is alive.
 */
#include "tools/contest/runner/box_disk.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "tools/contest/files/file_read.h"
#include "tools/contest/runner/box_group.h"

namespace contest {

namespace {

constexpr const char* kSourcePrefix = "contest-box-";

// A path of /proc/self/mountinfo, whose blanks, tabs, line ends and backslashes are written as
// three octal digits after a backslash.
std::string Unescaped(const std::string& field) {
  std::string path;
  for (std::size_t at = 0; at < field.size(); ++at) {
    // "\040" becomes octal 40, which is 32, a blank. A backslash without three octal digits after
    // it is copied as it stands.
    if (field[at] == '\\' && at + 3 < field.size()) {
      const std::string digits = field.substr(at + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
        path += static_cast<char>(std::stoi(digits, nullptr, 8));
        at += 3;
        continue;
      }
    }
    path += field[at];
  }
  return path;
}

struct Mount {
  std::string point;
  std::string type;
  std::string source;
};

std::vector<Mount> Mounts() {
  std::vector<Mount> mounts;
  std::istringstream info(ReadTrustedFile("/proc/self/mountinfo").value_or(std::string()));
  for (std::string line; std::getline(info, line);) {
    std::istringstream fields(line);
    std::vector<std::string> before;  // up to the "-" that ends the optional fields
    std::string field;
    while (fields >> field && field != "-") before.push_back(field);
    Mount mount;
    // The mount point is the fifth field, and the type and source follow the "-"; a line without
    // them is passed over.
    if (before.size() < 5 || !(fields >> mount.type >> mount.source)) continue;
    mount.point = Unescaped(before[4]);
    mounts.push_back(mount);
  }
  return mounts;
}

}  // namespace

bool MountBoxDisk(const std::string& box, std::uint64_t bytes, unsigned user, std::string& why) {
  const std::string source = kSourcePrefix + RunnerName();
  // The size caps what the box can hold, and mode 0700 with the user's own ids leaves the
  // directory to that user.
  const std::string options = "size=" + std::to_string(bytes) +
                              ",mode=0700,uid=" + std::to_string(user) +
                              ",gid=" + std::to_string(user);
  if (::mount(source.c_str(), box.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
    return true;
  }
  why = "cannot mount the box's file system on " + box + ": " + std::strerror(errno);
  return false;
}

void UnmountBoxDisk(const std::string& box) {
  ::umount2(box.c_str(), MNT_DETACH);
}

int RemoveStaleBoxDisks() {
  int removed = 0;
  // The table is read whole before the first unmount, so removing entries does not disturb the
  // loop.
  for (const Mount& mount : Mounts()) {
    if (mount.type != "tmpfs" || mount.source.rfind(kSourcePrefix, 0) != 0) continue;
    // The prefix is cut off to get the runner's name back; the disk of a living runner stays.
    if (RunnerAlive(mount.source.substr(std::strlen(kSourcePrefix)))) continue;
    // MNT_DETACH takes the mount out of the tree even while something still uses it. Only unmounts
    // that succeed are counted.
    if (::umount2(mount.point.c_str(), MNT_DETACH) == 0) ++removed;
  }
  return removed;
}

}  // namespace contest
