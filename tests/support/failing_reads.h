// A test double of the host layer's reads: a test program linked with the CMake library
// failing_reads reads every file through it, as the library wraps testlib::host::ReadBytes.
// Armed on one file, it hands that file out in short pieces, as a pipe or a network file
// system can, and fails its n-th read with a host error number. Every other file reads as
// usual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace test_support {

struct ReadFault {
  std::size_t piece = 0;    // the most bytes one read returns; 0 for no limit
  int failing_read = 0;     // 1 for the first read of the file; 0 for none
  std::uint16_t error = 0;  // what the failing read reports
};

// Arms the double on the file at `path`, known by its device and inode, so by every handle
// open on it; false when there is no such file. An empty path disarms it.
bool FailReads(const std::string& path, ReadFault fault);

// The reads of the armed file seen so far, the failing one included.
int ReadsOfArmedFile();

}  // namespace test_support
