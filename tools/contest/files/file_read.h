// Reading files. A file on the contestant's side (a working directory, a box) may be a link to
// someone else's file, a FIFO that blocks its reader for ever, or a file that keeps growing: it
// is opened without following a link and without waiting for a FIFO's writer, only a plain
// file is read, and no further than the size it had when opened, which a cap bounds.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tools/process/descriptor.h"

namespace contest {

struct UntrustedFile {
  process::Descriptor fd;
  struct stat info {};
  int error = 0;  // the errno of the open or of its fstat; 0 when open

  bool IsPlain() const { return error == 0 && S_ISREG(info.st_mode); }
};

UntrustedFile OpenUntrusted(const std::string& path);

// The same for a file of the jury's, which may be a link and is followed.
UntrustedFile OpenJuryFile(const std::string& path);

// Up to `size` more bytes of an open `file` into `into`: 0 at its end, or after a failed read,
// whose errno is then in `error`.
std::size_t ReadSome(const UntrustedFile& file, char* into, std::size_t size, int& error);

enum class ReadEnd {
  kRead,      // every byte up to the size at the open was handed over
  kNotPlain,  // not a plain file: nothing was read
  kTooLarge,  // larger than the cap: nothing was read
  kStopped,   // `take` refused a chunk
  kFailed,    // the open or a read failed; `error` is its errno
};

// Hands the bytes of `file` to `take`, a chunk at a time, when it is a plain file of at most
// `cap` bytes; `take` returns false to stop.
ReadEnd ReadUntrusted(const UntrustedFile& file, std::uint64_t cap,
                      const std::function<bool(std::string_view)>& take, int& error);

// The same, with the bytes appended to `bytes`.
ReadEnd ReadUntrusted(const UntrustedFile& file, std::uint64_t cap, std::string& bytes, int& error);

// The bytes of the plain file at `path`, opened and read as above.
ReadEnd ReadUntrustedFile(const std::string& path, std::uint64_t cap, std::string& bytes,
                          int& error);

// The whole of a file of the jury's or the system's, following links; empty when it cannot
// be opened.
std::optional<std::string> ReadTrustedFile(const std::string& path);

}  // namespace contest
