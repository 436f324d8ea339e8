#include "testlib/read_limit.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace testlib::host {

namespace {

// A checker holds a handful of files open at once, and a read costs one look-up per block.
// The contest tool opens jury files from several threads, hence the lock.
std::mutex limits_lock;
std::map<int, std::uint64_t> bytes_left;

}  // namespace

void LimitReads(int handle, std::uint64_t size) {
  std::lock_guard<std::mutex> lock(limits_lock);
  bytes_left[handle] = size;
}

std::size_t AllowedRead(int handle, std::size_t wanted) {
  std::lock_guard<std::mutex> lock(limits_lock);
  auto found = bytes_left.find(handle);
  if (found == bytes_left.end()) return wanted;
  return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, found->second));
}

void CountRead(int handle, std::size_t got) {
  std::lock_guard<std::mutex> lock(limits_lock);
  auto found = bytes_left.find(handle);
  if (found != bytes_left.end()) found->second -= std::min<std::uint64_t>(got, found->second);
}

void ForgetLimit(int handle) {
  std::lock_guard<std::mutex> lock(limits_lock);
  bytes_left.erase(handle);
}

}  // namespace testlib::host
