/*
 * Runs RemoveTree on real files in scratch directories: a chain deeper than the descriptor limit,
 * a tree with an outward link and a directory of mode 0, and a path that does not exist. The first
 * two also look at the disk afterwards, since a true result alone would not show what was removed
 * or spared.
 */
#include "tools/contest/files/tree_removal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchDirectory;

bool Exists(const fs::path& path) {
  struct stat info;
  // A link counts as existing even when its target is gone.
  return ::lstat(path.c_str(), &info) == 0;
}

// Deeper than the open-file limit: a walk that keeps a descriptor per level cannot get there.
TEST(RemoveTree, RemovesATreeDeeperThanTheOpenFileLimit) {
  ScratchDirectory scratch;
  const fs::path root = fs::path(scratch.Path()) / "box";
  ASSERT_TRUE(fs::create_directory(root));
  rlimit files;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  // Only the soft limit drops; keeping the hard one lets the test raise it again without
  // privilege.
  const rlimit lowered = {64, files.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  // Made level by level from inside, as a program in the box makes it.
  const int start = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(start, 0);
  int at = start;
  for (int depth = 0; depth < 300; ++depth) {
    ASSERT_EQ(::mkdirat(at, "d", 0700), 0);
    const int below = ::openat(at, "d", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(below, 0);
    ::close(at);
    // The parent is closed at each step, so building 300 levels also stays under the limit of 64.
    at = below;
    // Depths 0, 50 and so on to 250 get a file, so the walk meets files beside subdirectories.
    if (depth % 50 == 0) ::close(::openat(at, "file", O_CREAT | O_WRONLY, 0600));
  }
  ::close(at);
  std::string why;
  // The result is kept until the limit is restored, so the checks below run under the usual one.
  const bool removed = RemoveTree(root.string(), why);
  ::setrlimit(RLIMIT_NOFILE, &files);
  EXPECT_TRUE(removed) << why;
  EXPECT_FALSE(Exists(root));
}

TEST(RemoveTree, RemovesLinksNotWhatTheyNameAndUnreadableDirectories) {
  ScratchDirectory scratch;
  const fs::path outside = fs::path(scratch.Path()) / "jury";
  fs::create_directory(outside);
  std::ofstream(outside / "answer") << "42\n";
  const fs::path root = fs::path(scratch.Path()) / "box";
  fs::create_directories(root / "locked" / "inner");
  std::ofstream(root / "locked" / "inner" / "x") << "x";
  fs::create_directory_symlink(outside, root / "link");
  ::chmod((root / "locked").c_str(), 0);
  std::string why;
  EXPECT_TRUE(RemoveTree(root.string(), why)) << why;
  EXPECT_FALSE(Exists(root));
  EXPECT_TRUE(Exists(outside / "answer"));
}

TEST(RemoveTree, AMissingTreeIsAlreadyRemoved) {
  ScratchDirectory scratch;
  std::string why;
  EXPECT_TRUE(RemoveTree((fs::path(scratch.Path()) / "none").string(), why)) << why;
}

}  // namespace
}  // namespace contest
