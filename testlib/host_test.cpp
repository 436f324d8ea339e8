// The host layer's opens and reads on files a contestant's process can still be working on,
// and on jury files that are no regular files.
#include "testlib/host.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"
#include "tools/process/process.h"

namespace testlib::host {
namespace {

namespace fs = std::filesystem;

class HostTest : public ::testing::Test {
 protected:
  void Write(const fs::path& path, const std::string& bytes) {
    test_support::WriteFile(path, bytes);
  }

  test_support::ScratchDirectory scratch_{"host"};
  const fs::path dir_ = scratch_.Path();
};

// Starts `program` with `argument`, calls `while_running` once it runs that program's image,
// then kills it.
void WhileRunning(const fs::path& program, const char* argument,
                  const std::function<void()>& while_running) {
  process::Launch launch;
  launch.argv = {program.string(), argument};
  launch.output = process::Sink::kNull;
  launch.errors = process::Sink::kNull;
  launch.on_started = [&](pid_t pid) {
    while_running();
    ::kill(pid, SIGKILL);
  };
  process::RunProcess(launch);
}

// A program still running refuses a write open; it is present all the same, unless it has no
// write permission bit at all, which fails for every user.
TEST_F(HostTest, RunningProgramIsPresent) {
  struct Case {
    const char* name;
    fs::perms perms;
    std::uint16_t error;
  };
  const std::vector<Case> cases = {{"writable", fs::perms(0755), 0},
                                   {"read_only", fs::perms(0555), 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path program = dir_ / (std::string(c.name) + ".exe");
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program, c.perms);
    Opened opened;
    bool ran = false;
    WhileRunning(program, "60", [&] {
      ran = true;
      opened = OpenForReadWrite(program.string(), Trust::kJury);
    });
    ASSERT_TRUE(ran) << "the program did not start";
    EXPECT_EQ(opened.error, c.error);
    if (opened.error == 0) {
      EXPECT_EQ(CloseHandle(opened.handle), 0);
    }
  }
}

// A contestant's file that grows after it was opened reads to its size at the open and no
// further; a jury file has no such bound.
TEST_F(HostTest, GrowingContestantFileReadsToItsSizeAtOpen) {
  for (Trust trust : {Trust::kContestant, Trust::kJury}) {
    const fs::path path = dir_ / "TASK.ki1";
    Write(path, "12 3\r\n");
    Opened opened = OpenForReading(path.string(), trust);
    ASSERT_EQ(opened.error, 0);
    {
      std::ofstream more(path, std::ios::binary | std::ios::app);
      more << "4 5 6\r\n";
    }
    std::string bytes;
    char buffer[4];
    std::uint16_t error = 0;
    while (std::size_t got = ReadBytes(opened.handle, buffer, sizeof buffer, error)) {
      bytes.append(buffer, got);
    }
    EXPECT_EQ(error, 0);
    EXPECT_EQ(bytes, trust == Trust::kContestant ? "12 3\r\n" : "12 3\r\n4 5 6\r\n");
    EXPECT_EQ(CloseHandle(opened.handle), 0);
  }
}

// A jury file is a regular file once links are followed; anything else is missing (2).
TEST_F(HostTest, JuryFileThatIsNoRegularFileIsMissing) {
  Write(dir_ / "plain", "1\r\n");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  fs::create_symlink(dir_ / "plain", dir_ / "link_to_plain");
  fs::create_symlink(dir_ / "fifo", dir_ / "link_to_fifo");
  fs::create_symlink("/dev/null", dir_ / "link_to_device");
  struct Case {
    const char* name;
    std::uint16_t error;
  };
  const std::vector<Case> cases = {
      {"plain", 0}, {"link_to_plain", 0}, {"fifo", 2}, {"link_to_fifo", 2}, {"link_to_device", 2}};
  for (const Case& c : cases) {
    Opened opened = OpenForReading((dir_ / c.name).string(), Trust::kJury);
    EXPECT_EQ(opened.error, c.error) << c.name;
    if (opened.error == 0) CloseHandle(opened.handle);
  }
}

}  // namespace
}  // namespace testlib::host
