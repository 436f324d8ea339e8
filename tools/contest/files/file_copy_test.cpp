/*
 * Exercises the copy and the move on real files in a temporary directory. The copy is checked for
 * content and mode, then for each reason to turn a source or a target down. The move is checked
 * first within one directory, then across file systems where /dev/shm exists, which takes it
 * through the copy and the second rename.
 */
#include "tools/contest/files/file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::Exists;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;

TEST(CopyUntrustedFile, CopiesWithTheModeAskedWhateverTheUmask) {
  TempDir dir;
  // At 64 KiB a chunk, 300000 bytes take five writes, the last of 37856 bytes. The cap passed
  // below is exactly the size, which is still allowed.
  const std::string program(300000, '\x90');
  WriteFile(dir / "ROUTE.exe", program);
  // This mask would cut 0755 down to 0700 at creation. It belongs to the whole process, so it is
  // put back before anything is checked.
  const mode_t mask = ::umask(077);
  CopyResult result = CopyUntrustedFile(dir / "ROUTE.exe", dir / "box.exe", program.size(), 0755);
  ::umask(mask);
  EXPECT_TRUE(result.copied) << result.why;
  EXPECT_EQ(ReadFile(dir / "box.exe"), program);
  EXPECT_EQ(fs::status(dir / "box.exe").permissions(), fs::perms(0755));
}

// Nothing is written when the source is refused, and a file already at the target's name is
// left as it was.
TEST(CopyUntrustedFile, RefusesWhatIsNotOneFileWithinTheCap) {
  // `linked.exe` and `theirs` are two names of one file, so its link count is 2.
  TempDir dir;
  WriteFile(dir / "ROUTE.exe", "program");
  WriteFile(dir / "theirs", "theirs");
  fs::create_hard_link(dir / "theirs", dir / "linked.exe");
  fs::create_symlink(dir / "ROUTE.exe", dir / "symlink.exe");
  WriteFile(dir / "taken", "earlier");
  struct Case {
    const char* from;
    const char* to;
    std::uint64_t cap;
    bool too_large;
    std::string why;
  };
  // `ROUTE.exe` holds 7 bytes, one more than the first cap. The symbolic link already fails at the
  // open, with ELOOP, while the directory opens and is refused for its kind.
  const Case cases[] = {
      {"ROUTE.exe", "copy", 6, true, ""},
      {"linked.exe", "copy", 100, false,
       dir / "linked.exe" + ": a file with other names (hard links) is not taken"},
      {"symlink.exe", "copy", 100, false, dir / "symlink.exe" + ": " + std::strerror(ELOOP)},
      {"box", "copy", 100, false, dir / "box" + ": not a plain file"},
      {"ROUTE.exe", "taken", 100, false, dir / "taken" + ": " + std::strerror(EEXIST)},
  };
  // The `box` of the table must exist before the loop runs, or its case would report a missing
  // file.
  fs::create_directory(dir / "box");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    CopyResult result = CopyUntrustedFile(dir / c.from, dir / c.to, c.cap, 0644);
    EXPECT_FALSE(result.copied);
    EXPECT_EQ(result.too_large, c.too_large);
    EXPECT_EQ(result.why, c.why);
    // No case may leave a `copy`, since the later cases share that name.
    EXPECT_FALSE(Exists(dir / "copy"));
  }
  EXPECT_EQ(ReadFile(dir / "taken"), "earlier");
}

// A file moved into place replaces what was there, a link included, and never writes through
// it; across file systems it arrives by a copy beside its place, renamed.
TEST(MoveIntoPlace, ReplacesWhatIsThereWhole) {
  TempDir dir;
  WriteFile(dir / "elsewhere", "not to be written through");
  // The rename replaces the link itself; writing to the name instead would change `elsewhere`.
  fs::create_symlink(dir / "elsewhere", dir / "BOXES.ki1");
  WriteFile(dir / "back", "6 boxes\n");
  std::string why;
  ASSERT_TRUE(MoveIntoPlace(dir / "back", dir / "BOXES.ki1", why)) << why;
  EXPECT_FALSE(fs::is_symlink(dir / "BOXES.ki1"));
  EXPECT_EQ(ReadFile(dir / "BOXES.ki1"), "6 boxes\n");
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "not to be written through");
  EXPECT_FALSE(Exists(dir / "back"));
  // A missing source gives ENOENT, not EXDEV, so no copy is tried and the message is that of the
  // first rename.
  EXPECT_FALSE(MoveIntoPlace(dir / "gone", dir / "BOXES.ki2", why));
  EXPECT_EQ(why, "cannot move " + (dir / "gone") + " to " + (dir / "BOXES.ki2") +
                     ": No such file or directory");
  // /dev/shm is a file system of its own on Linux.
  if (fs::exists("/dev/shm")) {
    // The process id keeps test runs going on at the same time from using one name.
    const std::string other = "/dev/shm/contest-move-test-" + std::to_string(::getpid());
    WriteFile(other, "across\n");
    ASSERT_TRUE(MoveIntoPlace(other, dir / "BOXES.ki1", why)) << why;
    EXPECT_EQ(ReadFile(dir / "BOXES.ki1"), "across\n");
    EXPECT_FALSE(Exists(other));
    // The temporary copy was renamed, not left beside its place.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path())) {
      EXPECT_EQ(entry.path().filename().string().find(".moved-"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace contest
