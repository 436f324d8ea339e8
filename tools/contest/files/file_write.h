// Writing files. A file the tool makes where the contestant's side could have put something is
// created anew, never through a link or into a file already at its name; every write goes on
// until every byte is written, however few bytes each system call takes, and a file not
// written whole is removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/process/descriptor.h"

namespace contest {

// Writes all of `bytes` to `fd`: 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes);

// A file created anew and written, removed again unless Finish closed it whole.
class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  // Creates `path` with `mode` less the umask: 0, or the errno (EEXIST when anything, a link
  // included, is there already; that is left as it was).
  int Create(const std::string& path, unsigned mode);
  int fd() const { return fd_.get(); }
  int Write(std::string_view bytes) { return WriteAll(fd_.get(), bytes); }
  // Closes it: 0, or the errno of a failed close, and then the file is removed.
  int Finish();

 private:
  process::Descriptor fd_;
  std::string path_;  // while it is ours to remove
};

// Creates `path` anew holding `bytes`: 0, or the errno of the step that failed, and then no
// file of this write is left.
int WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode);

// Writes `bytes` into the file that is at `path` already, not following a link, as a file of
// the kernel's (a control group's) is written: 0, or the errno of the step that failed.
int WriteExistingFile(const std::string& path, std::string_view bytes);

// Puts a file holding `bytes` at `path`, as the harness puts a grade file: written under a
// temporary name beside it and renamed onto `path` once whole, so that a reader never sees half
// a file and a failed write leaves what was there. 0, or the harness's error number.
std::uint16_t ReplaceFile(const std::string& path, std::string_view bytes);

// Removes `path` when it is there: 0 once it is gone, else the errno of the removal.
int RemoveIfPresent(const std::string& path);
// The same, saying "cannot remove PATH: ..." in `why` when it is still there.
bool RemoveIfPresent(const std::string& path, std::string& why);

}  // namespace contest
