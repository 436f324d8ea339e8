// Moving files between a contestant's directories and the runner's: whatever the contestant's
// program may have touched is read as file_read.h reads it, must have one name (a hard link to
// someone else's file is refused), and is copied up to a cap into a file created anew.
#pragma once

#include <cstdint>
#include <string>

namespace contest {

struct CopyResult {
  bool copied = false;
  bool too_large = false;  // the source had more than the cap: nothing was written
  std::string why;         // when not copied and not too large
  // The copy could not be written where it goes (a full disk, say): no fault of the source's.
  bool target_failed = false;
};

// Copies `from` to `to` (created, mode `mode` whatever the umask), at most `cap` bytes.
CopyResult CopyUntrustedFile(const std::string& from, const std::string& to, std::uint64_t cap,
                             unsigned mode);

// Moves the plain file `from`, the tool's own, to `to`, replacing what is there and never
// writing through it: a rename on one file system, else a copy created beside `to` and renamed
// onto it, so that `to` is never seen half-written. False, with `why`, when it cannot.
bool MoveIntoPlace(const std::string& from, const std::string& to, std::string& why);

}  // namespace contest
