// Lock files that runners on one machine share (which sandbox user, which core is whose): a
// lock is held, with flock, for as long as its descriptor stays open.
#pragma once

#include <string>

#include "tools/process/descriptor.h"

namespace contest {

// The lock at `path`, made when missing; not open when another holds it or it cannot be opened.
process::Descriptor TryLock(const std::string& path);

// The lock at `path`, once no other holds it. Open as long as the file could be opened, even
// should the lock itself fail: then the run goes on unlocked rather than not at all.
process::Descriptor WaitForLock(const std::string& path);

// The lock of the existing directory at `path` (a control group, say), taken without waiting;
// not open when another holds it or there is no such directory.
process::Descriptor TryLockDirectory(const std::string& path);

}  // namespace contest
