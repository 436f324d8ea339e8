// SHA-256 as the records name it: the known digests of short texts, and of files read as
// the contestant's side is read.
#include "tools/contest/files/file_digest.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

// The known digest of `abc` checks the order of the hex digits as well as the hash.
TEST(FileDigest, IsTheSha256OfTheBytes) {
  EXPECT_EQ(DigestOfBytes(""), (FileDigest{0,
                                           "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca4"
                                           "95991b7852b855"}));
  EXPECT_EQ(DigestOfBytes("abc"), (FileDigest{3,
                                              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9c"
                                              "b410ff61f20015ad"}));
  EXPECT_TRUE(IsSha256Hex(DigestOfBytes("abc").sha256));
  // One digit short; the next has the right length but capitals, which Hex never writes.
  EXPECT_FALSE(IsSha256Hex(std::string(63, 'a')));
  EXPECT_FALSE(IsSha256Hex(std::string(64, 'A')));
}

// A link, a directory and a missing name each yield no digest, by different ways: the link and the
// missing name fail at the open, while the directory opens and is then refused for its kind.
TEST(FileDigest, OfAPlainFileOnly) {
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "file", "abc");
  std::filesystem::create_symlink(dir / "file", dir / "link");
  std::string why;
  // An empty optional equals no digest, so this also checks that the read succeeded.
  EXPECT_EQ(DigestOfFile(dir / "file", why), DigestOfBytes("abc"));
  EXPECT_FALSE(DigestOfFile(dir / "link", why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(DigestOfFile(dir.Path(), why));
  EXPECT_EQ(why, dir.Path() + ": not a plain file");
  EXPECT_FALSE(DigestOfFile(dir / "none", why));
  EXPECT_EQ(why, dir / "none" + ": No such file or directory");
}

}  // namespace
}  // namespace contest
