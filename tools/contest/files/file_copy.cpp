/*
 * Carries files from one directory to another, by a checked copy or by a rename. The copy opens
 * and judges the source before it creates the target, so a source turned down leaves nothing
 * behind; then the reader hands over chunks and a failed write stops it. The move falls back on
 * that copy when the two names lie on different file systems.
 */
#include "tools/contest/files/file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_read.h"
#include "tools/contest/files/file_write.h"

namespace contest {

namespace {

// Why `source` is not taken, empty when it is.
std::string Refusal(const UntrustedFile& source, const std::string& from) {
  // The open's error comes first, because `info` tells nothing about a file that could not be
  // opened.
  if (source.error != 0) return ErrorText(from, source.error);
  if (!source.IsPlain()) return from + ": not a plain file";
  if (source.info.st_nlink > 1) return from + ": a file with other names (hard links) is not taken";
  return {};
}

}  // namespace

CopyResult CopyUntrustedFile(const std::string& from, const std::string& to, std::uint64_t cap,
                             unsigned mode) {
  CopyResult result;
  const UntrustedFile source = OpenUntrusted(from);
  result.why = Refusal(source, from);
  if (!result.why.empty()) return result;
  if (static_cast<std::uint64_t>(source.info.st_size) > cap) {
    result.too_large = true;
    return result;
  }
  NewFile target;
  int write_error = target.Create(to, mode);
  if (write_error != 0) {
    result.why = ErrorText(to, write_error);
    result.target_failed = true;
    return result;
  }
  ::fchmod(target.fd(), mode);  // as asked, whatever the umask
  int read_error = 0;
  const ReadEnd end = ReadUntrusted(
      source, cap,
      [&](std::string_view chunk) {
        // Returning false ends the read as kStopped; `write_error` is then already set, which
        // leads to the target's branch below.
        write_error = target.Write(chunk);
        return write_error == 0;
      },
      read_error);
  // Finish is called only once the read has ended well, and its own failure counts as the
  // target's.
  if (end == ReadEnd::kRead) write_error = target.Finish();
  if (end == ReadEnd::kFailed) {
    result.why = ErrorText(from, read_error);
  } else if (write_error != 0) {
    result.why = ErrorText(to, write_error);
    result.target_failed = true;
  } else {
    result.copied = true;
  }
  return result;
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string& why) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  // EXDEV is the one failure that a copy can get round; others, such as a missing source, are
  // final.
  if (errno != EXDEV) {
    why = ErrorText("cannot move " + from + " to " + to, errno);
    return false;
  }
  // The process id and a counter shared by all threads keep temporary names apart:
  // `to.moved-4711-0`, then `to.moved-4711-1`.
  static std::atomic<unsigned> made{0};
  const std::string temporary =
      to + ".moved-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
  // With this cap no file is too large, so `why` is filled whenever the copy fails. The source is
  // removed only after the second rename has succeeded.
  const CopyResult copied = CopyUntrustedFile(from, temporary, UINT64_MAX, 0644);
  if (!copied.copied) {
    why = copied.why;
    return false;
  }
  if (::rename(temporary.c_str(), to.c_str()) != 0) {
    why = ErrorText("cannot rename " + temporary + " to " + to, errno);
    ::unlink(temporary.c_str());
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

}  // namespace contest
