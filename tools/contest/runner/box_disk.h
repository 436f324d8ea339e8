// A box's own file system: a tmpfs of a fixed size mounted on the box, so that what a program
// writes is bounded in all (not only file by file), lives in memory that the box's control
// group counts, and never fills the disk that other contestants' outputs go to. Only root may
// mount; another runner's boxes are plain directories.
//
// The mount's source names the runner ("contest-box-PID-START"), so that the boxes a killed
// runner left mounted are known at the next start.
#pragma once

#include <cstdint>
#include <string>

namespace contest {

// Mounts a tmpfs of `bytes` on the directory `box`, owned by `user`; false, saying why.
bool MountBoxDisk(const std::string& box, std::uint64_t bytes, unsigned user, std::string& why);

// Unmounts whatever is mounted on `box`; nothing when it is a plain directory.
void UnmountBoxDisk(const std::string& box);

// Unmounts the box file systems of runners that no longer run; how many.
int RemoveStaleBoxDisks();

}  // namespace contest
