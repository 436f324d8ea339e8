// Moving files between a contestant's directories and the runner's: whatever the contestant's
// program may have touched is opened without following a link, must be a plain file with one
// name (a hard link to someone else's file is refused), and is copied up to a cap. Files the
// runner writes are created anew, never through a link left in their place.
#pragma once

#include <cstdint>
#include <string>

namespace contest {

struct CopyResult {
  bool copied = false;
  bool too_large = false;  // the source had more than the cap: nothing was written
  std::string why;         // when not copied and not too large
};

// Copies `from` to `to` (created, mode `mode`), at most `cap` bytes.
CopyResult CopyUntrustedFile(const std::string& from, const std::string& to, std::uint64_t cap,
                             unsigned mode);

// Writes `bytes` to `path`, created anew.
bool WriteNewFile(const std::string& path, const std::string& bytes, std::string& why);

// Removes `path` when present; false (with why) when it is there and cannot be removed.
bool RemoveIfPresent(const std::string& path, std::string& why);

// Whether `path` is a plain file, not following a link.
bool IsPlainFile(const std::string& path);

bool IsDirectory(const std::string& path);  // following links: the jury names it

std::string InDirectory(const std::string& dir, const std::string& name);

}  // namespace contest
