// Reading a file that may lie in a contestant's working directory: only a plain file is read,
// and a link there is not followed, so a planted link cannot make the tool read or show
// another file. The jury's own files may be links and are followed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace contest {

enum class Links { kRefused, kFollowed };

class FileReader {
 public:
  // Opens `path`; `why` says why not when the reader is not open().
  FileReader(const std::string& path, Links links, std::string& why);
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  bool open() const { return fd_ >= 0; }
  // Up to `size` bytes; 0 at the end or after an error, which failed() then tells.
  std::size_t Read(char* into, std::size_t size);
  bool failed() const { return failed_; }

 private:
  int fd_ = -1;
  bool failed_ = false;
};

// The whole file when it holds at most `cap` bytes; empty otherwise.
std::optional<std::string> ReadSmallFile(const std::string& path, Links links, std::size_t cap);

}  // namespace contest
