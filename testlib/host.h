// The host layer: the few platform calls the harness makes, with failures turned into the
// harness's error numbers (2 file not found, 3 path not found, 4 too many open files, 5 access
// denied; any other number passes through). One implementation per host family.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace testlib::host {

// The numbers both host layers give the failures they name themselves.
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kDiskWriteError = 101;  // no room left for a write

// Files in the working directory come from the contestant's side: the contestant's program
// could have left a link, a FIFO or a device there. Such files are opened without following a
// link and only when they are regular files. Jury files may be links.
enum class Trust { kJury, kContestant };

inline constexpr int kNoHandle = -1;
inline constexpr int kStandardInput = 0;

struct Opened {
  int handle = kNoHandle;
  std::uint16_t error = 0;  // 0 on success
};

Opened OpenForReading(const std::string& path, Trust trust);

// The read-and-write open of time records and the contestant's program. A file without any
// write permission bit fails with 5 for every user, root included. Nothing is ever written.
Opened OpenForReadWrite(const std::string& path, Trust trust);

// Reads up to `size` bytes. Returns the count read, 0 at the end of the file; on failure
// returns 0 and sets `error`.
std::size_t ReadBytes(int handle, void* buffer, std::size_t size, std::uint16_t& error);

// Closes a handle other than the standard input; returns the error number or 0.
std::uint16_t CloseHandle(int handle);

// Writes all of `bytes` to standard output; returns the error number or 0.
std::uint16_t WriteStandardOutput(std::string_view bytes);

// The path under which this program was started, from argv[0] (searched in PATH when it
// holds no separator), links not resolved; the running image's own path as the last resort.
std::string ProgramPath(const char* argv0);

// True when `c` separates directories in a path on this host.
bool IsSeparator(char c);

// A file written under a temporary name in the directory of its final name and moved into
// place only when complete, replacing a link at that name rather than writing through it.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();  // removes the temporary file of an uncommitted write

  // Fails with 5 when a file without write permission holds the final name.
  std::uint16_t Create(const std::string& final_path);
  std::uint16_t Write(const void* bytes, std::size_t size);
  // Closes the temporary file and renames it onto the final name; on failure the temporary
  // file is removed and whatever held the final name is left as it was.
  std::uint16_t Commit();
  // Removes the temporary file. Needed before a fatal exit, which runs no destructor.
  void Discard();

 private:
  int handle_ = kNoHandle;
  std::string final_path_;
  std::string temporary_path_;
};

// Makes failures that would kill the process by signal (a file size limit, a closed standard
// output) come back as errors from the write that hit them.
void PrepareProcess();

// Ends the process at once with `code`, running no exit handler.
[[noreturn]] void ExitNow(int code);

}  // namespace testlib::host
