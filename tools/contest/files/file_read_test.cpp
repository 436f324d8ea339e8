/*
 * Checks which files are read, how far, and how each read ends. One table goes through the read by
 * path with every kind of file that a name may stand for; the other tests hold an open file and
 * change it, or stop its reader, in between. The last follows a link, as is right for the jury's
 * files.
 */
#include "tools/contest/files/file_read.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;
using fixtures::WriteFile;

struct Read {
  ReadEnd end;
  std::string bytes;
  int error = 0;
};

Read ReadAt(const std::string& path, std::uint64_t cap) {
  // The bytes start out as a text no case expects, so a read that failed to clear them would show.
  Read read{ReadEnd::kFailed, "not read", 0};
  read.end = ReadUntrustedFile(path, cap, read.bytes, read.error);
  return read;
}

// What the contestant's side may leave at a name: only a plain file within the cap is read,
// and a FIFO without a writer neither blocks the open nor is read.
TEST(ReadUntrustedFile, ReadsAPlainFileWithinTheCapAndNothingElse) {
  TempDir dir;
  WriteFile(dir / "record", "0123456789");
  WriteFile(dir / "empty", "");
  fs::create_symlink(dir / "record", dir / "link");
  fs::create_directory(dir / "directory");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::uint64_t cap;
    ReadEnd end;
    std::string bytes;
    int error;
  };
  // `record` has 10 bytes, so cap 10 reads it and cap 9 does not. A FIFO and a directory open
  // without an error and are refused by kind, hence error 0; the link and the missing name fail at
  // the open and carry its errno.
  const Case cases[] = {
      {"record", 10, ReadEnd::kRead, "0123456789", 0},
      {"record", UINT64_MAX, ReadEnd::kRead, "0123456789", 0},
      {"record", 9, ReadEnd::kTooLarge, "", 0},
      {"empty", 0, ReadEnd::kRead, "", 0},
      {"link", 10, ReadEnd::kFailed, "", ELOOP},
      {"fifo", 10, ReadEnd::kNotPlain, "", 0},
      {"directory", 10, ReadEnd::kNotPlain, "", 0},
      {"missing", 10, ReadEnd::kFailed, "", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cap " + std::to_string(c.cap));
    const Read read = ReadAt(dir / c.name, c.cap);
    EXPECT_EQ(read.end, c.end);
    EXPECT_EQ(read.bytes, c.bytes);
    EXPECT_EQ(read.error, c.error);
  }
}

// A file that keeps growing is read to the size it had when it was opened, which the cap held.
TEST(ReadUntrusted, StopsAtTheSizeWhenOpened) {
  TempDir dir;
  WriteFile(dir / "grows", "first");
  const UntrustedFile file = OpenUntrusted(dir / "grows");
  ASSERT_EQ(file.error, 0);
  // The unnamed stream closes at the end of this statement, so all 14 bytes are in the file before
  // it is read.
  std::ofstream(dir / "grows", std::ios::app) << " and more";
  std::string bytes;
  int error = 0;
  // The cap of 5 is held against the size at the open, so the grown file is not too large, and
  // only its first 5 bytes arrive.
  EXPECT_EQ(ReadUntrusted(file, 5, bytes, error), ReadEnd::kRead);
  EXPECT_EQ(bytes, "first");
}

TEST(ReadUntrusted, HandsOverChunksUntilToldToStop) {
  TempDir dir;
  // More than three chunks of 65536 bytes, so the loop goes round four times, the last for 3392
  // bytes.
  const std::string bytes(200000, 'x');
  WriteFile(dir / "program", bytes);
  const UntrustedFile file = OpenUntrusted(dir / "program");
  std::size_t whole = 0;
  int error = 0;
  auto count = [&whole](std::string_view chunk) {
    whole += chunk.size();
    return true;
  };
  EXPECT_EQ(ReadUntrusted(file, bytes.size(), count, error), ReadEnd::kRead);
  EXPECT_EQ(whole, bytes.size());

  // Opened anew, because the first descriptor already stands at the end of the file.
  const UntrustedFile again = OpenUntrusted(dir / "program");
  int chunks = 0;
  // The count is 1 at the first call, which is not below 1, so the very first chunk is refused.
  auto first_only = [&chunks](std::string_view) { return ++chunks < 1; };
  EXPECT_EQ(ReadUntrusted(again, bytes.size(), first_only, error), ReadEnd::kStopped);
  EXPECT_EQ(chunks, 1);
}

TEST(ReadTrustedFile, FollowsLinksAndSaysWhenThereIsNoFile) {
  TempDir dir;
  WriteFile(dir / "grade-run.manifest", "jury's");
  fs::create_symlink(dir / "grade-run.manifest", dir / "link");
  // OpenUntrusted would fail on this same link with ELOOP.
  EXPECT_EQ(ReadTrustedFile(dir / "link"), std::optional<std::string>("jury's"));
  EXPECT_EQ(ReadTrustedFile(dir / "missing"), std::nullopt);
}

}  // namespace
}  // namespace contest
