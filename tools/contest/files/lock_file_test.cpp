#include "tools/contest/files/lock_file.h"

#include <gtest/gtest.h>

#include "tools/contest/test_support.h"

namespace contest {
namespace {

using fixtures::TempDir;

// Each open of a lock file locks on its own, so one process shows what two runners see.
TEST(LockFile, HeldUntilItsDescriptorCloses) {
  TempDir dir;
  process::Descriptor first = TryLock(dir / "3");
  ASSERT_TRUE(first.is_open());
  EXPECT_FALSE(TryLock(dir / "3").is_open());
  EXPECT_TRUE(TryLock(dir / "4").is_open());
  first.Close();
  process::Descriptor second = TryLock(dir / "3");
  EXPECT_TRUE(second.is_open());
  second = process::Descriptor();
  EXPECT_TRUE(WaitForLock(dir / "3").is_open());
}

TEST(LockFile, NotThroughALinkNorWhereNoneCanBeMade) {
  TempDir dir;
  std::filesystem::create_symlink(dir / "elsewhere", dir / "link");
  EXPECT_FALSE(TryLock(dir / "link").is_open());
  EXPECT_FALSE(fixtures::Exists(dir / "elsewhere"));
  EXPECT_FALSE(TryLock(dir / "no-such-directory/3").is_open());
}

}  // namespace
}  // namespace contest
