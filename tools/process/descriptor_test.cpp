#include "tools/process/descriptor.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include <gtest/gtest.h>

namespace process {
namespace {

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

TEST(Descriptor, ClosesWhatItOwnsOnceAndPassesItOnWhenMoved) {
  int fd = -1;
  {
    Descriptor outer;
    {
      Descriptor opened(::open("/dev/null", O_RDONLY | O_CLOEXEC));
      fd = opened.get();
      ASSERT_TRUE(IsOpen(fd));
      outer = std::move(opened);
      // NOLINTNEXTLINE(bugprone-use-after-move): what a move leaves behind is the point here
      EXPECT_FALSE(opened.is_open());
    }
    EXPECT_TRUE(IsOpen(fd));  // the moved-from one closed nothing
    EXPECT_EQ(outer.get(), fd);
  }
  EXPECT_FALSE(IsOpen(fd));
}

TEST(Descriptor, CloseSaysWhetherTheCloseWentWell) {
  Descriptor none;
  EXPECT_EQ(none.Close(), 0);
  Pipe pipe;
  ASSERT_TRUE(pipe.Open());
  const int write_end = pipe.write.get();
  EXPECT_EQ(pipe.write.Close(), 0);
  EXPECT_FALSE(IsOpen(write_end));
  Descriptor stale(write_end);  // a number no longer open
  EXPECT_EQ(stale.Close(), EBADF);
  EXPECT_FALSE(stale.is_open());
}

}  // namespace
}  // namespace process
