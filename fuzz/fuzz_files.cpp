/*
 * Gives the fuzz targets their files on disk and their abort on a finding. ScratchPath creates the
 * process's directory on first use, WriteFile fills a file with raw system calls, and both end in
 * Fail when a step goes wrong.
 */
#include "fuzz/fuzz_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

namespace {

const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    // Every input rewrites a file: in memory that costs a fraction of a disk's journal.
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error) || ::access(base.c_str(), W_OK) != 0) {
      base = std::filesystem::temp_directory_path();
    }
    // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
    // real path.
    std::string pattern = base / "grading-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create a scratch directory");
    return pattern;
  }();
  // Registered after `directory` is constructed, so it runs before that string is destroyed. Fail
  // aborts, which skips it.
  static const int removed_at_exit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  });
  (void)removed_at_exit;
  return directory;
}

}  // namespace

std::string ScratchPath(std::string_view name) {
  return ScratchDirectory() + "/" + std::string(name);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create " + path);
  // write may take fewer bytes than offered, so the rest is offered again.
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put <= 0) Fail("cannot write " + path);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  if (::close(fd) != 0) Fail("cannot close " + path);
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "FINDING: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz
