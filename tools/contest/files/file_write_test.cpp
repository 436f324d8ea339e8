#include "tools/contest/files/file_write.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testlib/host.h"
#include "tests/support/file_size_limit.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::Exists;
using fixtures::NamesIn;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;
using test_support::FileSizeLimit;

void NoteSignal(int) {}

// A write into a full pipe that a signal interrupts returns the bytes it moved so far: a write
// that does not go on from there loses the rest.
TEST(WriteAll, GoesOnAfterAWriteCutShortBySignal) {
  struct sigaction note = {};
  note.sa_handler = NoteSignal;  // no SA_RESTART: the write returns early
  struct sigaction previous = {};
  ASSERT_EQ(::sigaction(SIGUSR1, &note, &previous), 0);
  process::Pipe pipe;
  ASSERT_TRUE(pipe.Open());
  const int capacity = ::fcntl(pipe.write.get(), F_GETPIPE_SZ);
  std::string bytes(static_cast<std::size_t>(capacity) * 4, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);

  int error = -1;
  std::thread writer([&] {
    error = WriteAll(pipe.write.get(), bytes);
    pipe.write.Close();
  });
  // The writer is blocked in its write once the pipe is full; then it is interrupted twice.
  for (int buffered = 0; buffered < capacity;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::ioctl(pipe.read.get(), FIONREAD, &buffered);
  }
  for (int i = 0; i < 2; ++i) {
    ::pthread_kill(writer.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string read;
  char chunk[4096];
  for (ssize_t got; (got = ::read(pipe.read.get(), chunk, sizeof chunk)) != 0;) {
    if (got > 0) read.append(chunk, static_cast<std::size_t>(got));
  }
  writer.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(read.size(), bytes.size());
  EXPECT_TRUE(read == bytes);
}

// The first write stops at the limit with a short count, the second fails: the file is not
// whole, is said to have failed with the write's own error, and is gone.
TEST(WriteNewFile, AShortWriteThatCannotGoOnLeavesNoFile) {
  TempDir dir;
  const std::string path = dir / "ROUTE.grd.failed";
  int error = 0;
  {
    FileSizeLimit limit(100);
    error = WriteNewFile(path, std::string(150, 'x'), 0644);
  }
  EXPECT_EQ(error, EFBIG);
  EXPECT_FALSE(Exists(path));
}

TEST(WriteNewFile, WritesEveryByteWithTheModeLessTheUmask) {
  TempDir dir;
  const std::string path = dir / "ROUTE.st1";
  const std::string bytes(1 << 20, '\x7f');
  const mode_t mask = ::umask(022);
  EXPECT_EQ(WriteNewFile(path, bytes, 0666), 0);
  ::umask(mask);
  EXPECT_EQ(ReadFile(path), bytes);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
}

// Whatever is already at the name, a file or a link, the contestant's program may have put
// there: it is neither written nor written through, nor removed.
TEST(WriteNewFile, RefusesAFileOrALinkAlreadyThere) {
  TempDir dir;
  WriteFile(dir / "elsewhere", "theirs");
  WriteFile(dir / "ROUTE.st1", "earlier");
  fs::create_symlink(dir / "elsewhere", dir / "ROUTE.st2");
  fs::create_symlink(dir / "missing", dir / "ROUTE.st3");
  for (const char* name : {"ROUTE.st1", "ROUTE.st2", "ROUTE.st3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WriteNewFile(dir / name, "ours", 0644), EEXIST);
  }
  EXPECT_EQ(ReadFile(dir / "ROUTE.st1"), "earlier");
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "theirs");
  EXPECT_TRUE(fs::is_symlink(dir / "ROUTE.st2"));
  EXPECT_TRUE(fs::is_symlink(dir / "ROUTE.st3"));
  EXPECT_FALSE(Exists(dir / "missing"));
}

// A control file is written in place; no file is made where there is none, and no link is
// written through.
TEST(WriteExistingFile, WritesAFileInPlaceAndNeitherMakesOneNorFollowsALink) {
  TempDir dir;
  WriteFile(dir / "pids.max", "");
  EXPECT_EQ(WriteExistingFile(dir / "pids.max", "32"), 0);
  EXPECT_EQ(ReadFile(dir / "pids.max"), "32");
  EXPECT_EQ(WriteExistingFile(dir / "memory.max", "1"), ENOENT);
  EXPECT_FALSE(Exists(dir / "memory.max"));
  fs::create_symlink(dir / "pids.max", dir / "link");
  EXPECT_EQ(WriteExistingFile(dir / "link", "64"), ELOOP);
  EXPECT_EQ(ReadFile(dir / "pids.max"), "32");
}

TEST(ReplaceFile, ReplacesAFileAndALinkInsteadOfWritingThroughIt) {
  TempDir dir;
  WriteFile(dir / "standings.csv", "earlier");
  WriteFile(dir / "elsewhere", "theirs");
  fs::create_symlink(dir / "elsewhere", dir / "standings.html");
  EXPECT_EQ(ReplaceFile(dir / "standings.csv", "new csv"), 0);
  EXPECT_EQ(ReplaceFile(dir / "standings.html", "new page"), 0);
  EXPECT_EQ(ReadFile(dir / "standings.csv"), "new csv");
  EXPECT_FALSE(fs::is_symlink(dir / "standings.html"));
  EXPECT_EQ(ReadFile(dir / "standings.html"), "new page");
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "theirs");
  EXPECT_EQ(NamesIn(dir.Path()),
            (std::vector<std::string>{"elsewhere", "standings.csv", "standings.html"}));
}

// A write that fails part way leaves the earlier file as it was and no temporary file beside it.
TEST(ReplaceFile, AFailedWriteLeavesTheEarlierFileAndNoTemporary) {
  TempDir dir;
  WriteFile(dir / "standings.html", "earlier");
  std::uint16_t error = 0;
  {
    FileSizeLimit limit(100);
    error = ReplaceFile(dir / "standings.html", std::string(150, 'x'));
  }
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(ReadFile(dir / "standings.html"), "earlier");
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"standings.html"});
}

TEST(ReplaceFile, RefusesADirectoryAtTheName) {
  TempDir dir;
  fs::create_directory(dir / "standings.csv");
  EXPECT_EQ(ReplaceFile(dir / "standings.csv", "csv"), testlib::host::kAccessDenied);
  EXPECT_TRUE(fs::is_directory(dir / "standings.csv"));
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"standings.csv"});
}

TEST(RemoveIfPresent, GoneIsDoneAndWhatStaysIsSaid) {
  TempDir dir;
  WriteFile(dir / "ROUTE.grd", "earlier");
  fs::create_symlink(dir / "ROUTE.grd", dir / "link");
  fs::create_directory(dir / "ROUTE.ki1");
  EXPECT_EQ(RemoveIfPresent(dir / "link"), 0);
  EXPECT_TRUE(Exists(dir / "ROUTE.grd"));  // a link goes, not what it names
  EXPECT_EQ(RemoveIfPresent(dir / "ROUTE.grd"), 0);
  EXPECT_FALSE(Exists(dir / "ROUTE.grd"));
  EXPECT_EQ(RemoveIfPresent(dir / "ROUTE.grd"), 0);
  std::string why;
  EXPECT_FALSE(RemoveIfPresent(dir / "ROUTE.ki1", why));
  EXPECT_EQ(why, "cannot remove " + (dir / "ROUTE.ki1") + ": " + std::strerror(EISDIR));
  EXPECT_TRUE(fs::is_directory(dir / "ROUTE.ki1"));
}

}  // namespace
}  // namespace contest
