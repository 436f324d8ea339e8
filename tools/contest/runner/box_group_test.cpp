#include "tools/contest/runner/box_group.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

namespace contest {
namespace {

using std::chrono::steady_clock;

std::unique_ptr<BoxGroup> MakeOrSkip(int slot) {
  std::string why;
  std::unique_ptr<BoxGroup> group = BoxGroup::Make(slot, why);
  if (!group && ::geteuid() != 0) return nullptr;
  EXPECT_TRUE(group) << why;
  return group;
}

void Join(const BoxGroup& group) {
  for (const std::string& dir : group.directories()) {
    std::ofstream(dir + "/cgroup.procs") << ::getpid();
  }
}

bool Empty(const BoxGroup& group) {
  std::ifstream procs(group.directories().front() + "/cgroup.procs");
  std::string line;
  return !std::getline(procs, line);
}

// The number of processes listed in the group directory `dir`.
int Listed(const std::string& dir) {
  std::ifstream procs(dir + "/cgroup.procs");
  int lines = 0;
  for (std::string line; std::getline(procs, line);) ++lines;
  return lines;
}

// Uses this much CPU time, however busy the machine is.
void Burn(std::chrono::milliseconds how_long) {
  timespec used{};
  do {
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  } while (used.tv_sec * 1000 + used.tv_nsec / 1000000 < how_long.count());
}

// A process joins the box and leaves two orphans that burn CPU, waited for by nobody, then
// ends at once: the box's time must hold theirs.
TEST(BoxGroup, CountsTheTimeOfProcessesNobodyWaitsFor) {
  std::unique_ptr<BoxGroup> group = MakeOrSkip(900);
  if (!group) GTEST_SKIP() << "no control groups for this user";
  std::string why;
  ASSERT_TRUE(group->Arm({.memory_bytes = 256u << 20, .processes = 16, .cpu = 0}, why)) << why;
  const pid_t child = ::fork();
  if (child == 0) {
    Join(*group);
    ::signal(SIGCHLD, SIG_IGN);
    for (int i = 0; i < 2; ++i) {
      if (::fork() == 0) {
        Burn(std::chrono::milliseconds(300));
        ::_exit(0);
      }
    }
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
  // The orphans' 300 ms of CPU each, on the box's one core, which a busy machine shares.
  const auto deadline = steady_clock::now() + std::chrono::seconds(60);
  while (!Empty(*group) && steady_clock::now() < deadline) {
  }
  EXPECT_GE(group->CpuMicroseconds(), 600'000);
  // A new test starts from zero.
  ASSERT_TRUE(group->Arm({.memory_bytes = 256u << 20, .processes = 16, .cpu = 0}, why)) << why;
  EXPECT_LT(group->CpuMicroseconds(), 10'000);
}

TEST(BoxGroup, KillsEveryProcessAndRemovesItsDirectories) {
  std::vector<std::string> directories;
  {
    std::unique_ptr<BoxGroup> group = MakeOrSkip(901);
    if (!group) GTEST_SKIP() << "no control groups for this user";
    std::string why;
    ASSERT_TRUE(group->Arm({.memory_bytes = 256u << 20, .processes = 16, .cpu = std::nullopt}, why))
        << why;
    directories = group->directories();
    const pid_t child = ::fork();
    if (child == 0) {
      Join(*group);
      ::setsid();
      for (int i = 0; i < 3; ++i) {
        if (::fork() == 0) ::pause();
      }
      ::pause();
    }
    ASSERT_GT(child, 0);
    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    while (Listed(directories.front()) < 4 && steady_clock::now() < deadline) {
    }
    EXPECT_TRUE(group->KillAll());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  for (const std::string& dir : directories) {
    struct stat info;
    EXPECT_NE(::stat(dir.c_str(), &info), 0) << dir << " is left";
  }
}

TEST(BoxGroup, AStaleGroupOfADeadRunnerIsRemoved) {
  std::unique_ptr<BoxGroup> group = MakeOrSkip(902);
  if (!group) GTEST_SKIP() << "no control groups for this user";
  // A runner that no longer runs: a process id with another start time.
  const std::string dir = group->directories().front();
  const std::string parent = dir.substr(0, dir.rfind('/'));
  const std::string stale = parent + "/contest-box-" + std::to_string(::getpid()) + "-1-0";
  ASSERT_EQ(::mkdir(stale.c_str(), 0755), 0);
  EXPECT_GE(RemoveStaleBoxGroups(), 1);
  struct stat info;
  EXPECT_NE(::stat(stale.c_str(), &info), 0);
  EXPECT_EQ(::stat(dir.c_str(), &info), 0) << "the live runner's group was removed";
}

// A runner of another pid namespace (a lab's host, say) is no process here, whatever its name
// says: its group is spared for as long as it holds the group's lock, and removed once it is
// gone.
TEST(BoxGroup, AGroupHeldByARunnerOfAnotherPidNamespaceIsSpared) {
  std::unique_ptr<BoxGroup> group = MakeOrSkip(903);
  if (!group) GTEST_SKIP() << "no control groups for this user";
  const std::string dir = group->directories().front();
  const std::string held = dir.substr(0, dir.rfind('/')) + "/contest-box-1-1-1-0";
  ASSERT_EQ(::mkdir(held.c_str(), 0755), 0);
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t runner = ::fork();
  if (runner == 0) {
    ::close(release[1]);
    const int fd = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
    const char locked = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    ::write(ready[1], &locked, 1);
    char ignored;
    ::read(release[0], &ignored, 1);
    ::_exit(0);
  }
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 'y');
  RemoveStaleBoxGroups();
  struct stat info;
  EXPECT_EQ(::stat(held.c_str(), &info), 0) << "a live runner's group was removed";
  ::close(release[1]);
  ::waitpid(runner, nullptr, 0);
  EXPECT_GE(RemoveStaleBoxGroups(), 1);
  EXPECT_NE(::stat(held.c_str(), &info), 0) << "a dead runner's group is left";
  EXPECT_EQ(::stat(dir.c_str(), &info), 0) << "this runner's group was removed";
}

// The cgroup v2 path where a v2 hierarchy has no controllers (a machine of cgroup v1 with the
// unified hierarchy beside it): a group is made, counts the CPU time of orphans nobody waits
// for, is killed whole and removed, and a stale group beside it goes. Its limits (memory.max,
// pids.max) need the controllers: arming it fails, naming the file.
TEST(BoxGroup, TheVersion2PathWorksWithoutControllers) {
  const std::string unified = "/sys/fs/cgroup/unified";
  struct stat info;
  if (::geteuid() != 0 || ::stat((unified + "/cgroup.procs").c_str(), &info) != 0 ||
      ::stat((std::string("/sys/fs/cgroup/cgroup.procs")).c_str(), &info) == 0) {
    GTEST_SKIP() << "no cgroup v2 hierarchy beside cgroup v1 here";
  }
  std::string why;
  std::unique_ptr<BoxGroup> group = BoxGroup::MakeV2In(unified, 904, why);
  ASSERT_TRUE(group) << why;
  EXPECT_STREQ(group->mechanism(), "cgroup v2");
  const std::string dir = group->directories().front();
  // Without the memory controller there is no limit to set, and the jury is told which file.
  EXPECT_FALSE(group->Arm({.memory_bytes = 256u << 20, .processes = 16, .cpu = 0}, why));
  EXPECT_EQ(why, "cannot set the limits of the box's control group " +
                     dir.substr(dir.rfind('/') + 1) + " (" + dir +
                     "/memory.max: No such file or directory)");
  const pid_t burner = ::fork();
  if (burner == 0) {
    Join(*group);
    ::signal(SIGCHLD, SIG_IGN);
    for (int i = 0; i < 2; ++i) {
      if (::fork() == 0) {
        Burn(std::chrono::milliseconds(200));
        ::_exit(0);
      }
    }
    ::_exit(0);
  }
  ::waitpid(burner, nullptr, 0);
  const auto deadline = steady_clock::now() + std::chrono::seconds(60);
  while (!Empty(*group) && steady_clock::now() < deadline) {
  }
  EXPECT_GE(group->CpuMicroseconds(), 400'000);
  const pid_t sleeper = ::fork();
  if (sleeper == 0) {
    Join(*group);
    for (int i = 0; i < 3; ++i) {
      if (::fork() == 0) ::pause();
    }
    ::pause();
  }
  ASSERT_GT(sleeper, 0);
  const auto joined = steady_clock::now() + std::chrono::seconds(5);
  while (Listed(dir) < 4 && steady_clock::now() < joined) {
  }
  EXPECT_TRUE(group->KillAll());
  int status = 0;
  ASSERT_EQ(::waitpid(sleeper, &status, 0), sleeper);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::string stale = unified + "/contest-box-1-1-1-0";
  ASSERT_EQ(::mkdir(stale.c_str(), 0755), 0);
  EXPECT_GE(RemoveStaleBoxGroupsIn(unified), 1);
  EXPECT_NE(::stat(stale.c_str(), &info), 0) << "a stale group is left";
  EXPECT_EQ(::stat(dir.c_str(), &info), 0) << "the live group was removed";
  group.reset();
  EXPECT_NE(::stat(dir.c_str(), &info), 0) << dir << " is left";
}

}  // namespace
}  // namespace contest
