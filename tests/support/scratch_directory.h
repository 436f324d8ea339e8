// A new directory under the system's temporary directory, removed with everything in it when
// the test is done, read-only parts included.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

class ScratchDirectory {
 public:
  // `purpose` goes into the directory's name, so a directory left by a crash tells its suite.
  explicit ScratchDirectory(std::string_view purpose = "test");
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace test_support
