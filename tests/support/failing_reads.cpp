/*
 * Stands between the callers of ReadBytes and the real function. FailReads stores one file's
 * identity and fault in a global, and WrappedReadBytes checks each handle against it before it
 * counts, fails or shortens the read. Arm the file before the reads begin, as the global has no
 * lock.
 */
#include "tests/support/failing_reads.h"

#include <sys/stat.h>

#include <algorithm>

namespace testlib::host {

// The linker sends the harness's calls of ReadBytes here (--wrap), and the real function is
// reached under the wrapped name.
std::size_t RealReadBytes(int handle, void* buffer, std::size_t size,
                          std::uint16_t& error) __asm__("__real__ZN7testlib4host9ReadBytesEiPvmRt");
// The label spells out the parameter types, so it must change with the signature of ReadBytes.
std::size_t WrappedReadBytes(
    int handle, void* buffer, std::size_t size,
    std::uint16_t& error) __asm__("__wrap__ZN7testlib4host9ReadBytesEiPvmRt");

}  // namespace testlib::host

namespace test_support {
namespace {

struct Armed {
  bool on = false;
  dev_t device = 0;
  ino_t inode = 0;
  ReadFault fault;
  int reads = 0;
};

Armed armed;

bool IsArmedFile(int handle) {
  struct stat info;
  return armed.on && ::fstat(handle, &info) == 0 && info.st_dev == armed.device &&
         info.st_ino == armed.inode;
}

}  // namespace

bool FailReads(const std::string& path, ReadFault fault) {
  // Cleared first, so a failed stat leaves nothing armed.
  armed = Armed{};
  if (path.empty()) return true;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  armed = Armed{true, info.st_dev, info.st_ino, fault, 0};
  return true;
}

int ReadsOfArmedFile() {
  return armed.reads;
}

}  // namespace test_support

namespace testlib::host {

std::size_t WrappedReadBytes(int handle, void* buffer, std::size_t size, std::uint16_t& error) {
  using test_support::armed;
  if (!test_support::IsArmedFile(handle)) return RealReadBytes(handle, buffer, size, error);
  // With failing_read 2, the first read passes, the second fails and the third passes again.
  if (++armed.reads == armed.fault.failing_read) {
    error = armed.fault.error;
    return 0;
  }
  if (armed.fault.piece != 0) size = std::min(size, armed.fault.piece);
  return RealReadBytes(handle, buffer, size, error);
}

}  // namespace testlib::host
