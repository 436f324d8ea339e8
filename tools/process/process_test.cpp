#include "tools/process/process.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/child_end.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"
#include "tools/process/supervise.h"

namespace process {
namespace {

namespace fs = std::filesystem;

using Scratch = test_support::ScratchDirectory;
using test_support::ReadFile;
using test_support::WriteFile;

// The last "sh" becomes $0 of the script, so an argument appended to argv later is $1.
Launch Shell(const std::string& script) {
  Launch launch;
  launch.argv = {"/bin/sh", "-c", script, "sh"};
  return launch;
}

// Orphans of the programs run here become this process's children, so that a test can reap a
// background process and see what ended it.
class Orphans : public ::testing::Test {
 protected:
  // Without this, an orphan would go to another ancestor or to init, and waiting for it here would
  // fail.
  void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

  // The signal that ended the process `pid`, reaped here: 0 when it exited, -1 when it is no
  // child of this process or still ran after a bound (then it is killed).
  static int EndingSignal(pid_t pid) {
    const std::optional<int> status = test_support::WaitForEnd(pid);
    if (!status) return -1;
    return WIFSIGNALED(*status) ? WTERMSIG(*status) : 0;
  }
};

TEST(Run, GivesTheProgramItsArgumentsEnvironmentDirectoryAndInput) {
  Scratch dir;
  WriteFile(dir / "input", "line one\nline two\n");
  Launch launch = Shell("pwd; echo \"$0 $1\"; echo \"$GREETING\"; cat; echo to-errors >&2");
  launch.argv.push_back("second");
  // Replaces the whole environment, PATH included; the shell falls back on its built-in default
  // path to find cat.
  launch.environment = std::vector<std::string>{"GREETING=hello there"};
  launch.work_dir = dir.Path();
  launch.input_file = dir / "input";
  launch.errors = Sink::kCapture;
  Result result = RunProcess(launch);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.output, dir.Path() + "\nsh second\nhello there\nline one\nline two\n");
  EXPECT_EQ(result.errors, "to-errors\n");
}

TEST(Run, SendsEachStreamWhereItIsAsked) {
  struct Case {
    Sink output;
    Sink errors;
    const char* captured_output;
    const char* captured_errors;
    const char* output_file;
    const char* errors_file;
  };
  // "out, err, out" can be expected in that order only where both streams share one descriptor;
  // captured apart, the position of "err" is lost.
  const Case cases[] = {
      {Sink::kCapture, Sink::kSameAsOutput, "out\nerr\nout\n", "", "", ""},
      {Sink::kCapture, Sink::kCapture, "out\nout\n", "err\n", "", ""},
      {Sink::kFile, Sink::kSameAsOutput, "", "", "out\nerr\nout\n", ""},
      {Sink::kFile, Sink::kFile, "", "", "out\nout\n", "err\n"},
      {Sink::kNull, Sink::kCapture, "", "err\n", "", ""},
      {Sink::kCapture, Sink::kNull, "out\nout\n", "", "", ""},
  };
  for (const Case& c : cases) {
    Scratch dir;
    Launch launch = Shell("echo out; echo err >&2; echo out");
    launch.output = c.output;
    launch.output_file = dir / "output";
    launch.errors = c.errors;
    launch.errors_file = dir / "errors";
    Result result = RunProcess(launch);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.output, c.captured_output);
    EXPECT_EQ(result.errors, c.captured_errors);
    // Both paths are given in every case, but a file appears only for kFile; for one that was not
    // created ReadFile is expected to give an empty string.
    EXPECT_EQ(ReadFile(dir / "output"), c.output_file);
    EXPECT_EQ(ReadFile(dir / "errors"), c.errors_file);
  }
}

TEST(Run, KeepsNoMoreThanTheCaptureLimitButReadsToTheEnd) {
  // A million bytes is far more than a pipe holds by default. If reading stopped at the limit,
  // head would block and "done" would never be written.
  Launch launch = Shell("head -c 1000000 /dev/zero; echo done >&2");
  launch.errors = Sink::kCapture;
  launch.capture_limit = 10;
  Result result = RunProcess(launch);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.output, std::string(10, '\0'));
  EXPECT_EQ(result.errors, "done\n");
}

TEST(Run, TellsHowTheProgramEnded) {
  Scratch dir;
  Result exited = RunProcess(Shell("exit 7"));
  EXPECT_EQ(exited.end, Result::End::kExited);
  EXPECT_EQ(exited.exit_code, 7);
  EXPECT_EQ(exited.ShellStatus(), 7);

  // $$ is the shell itself, so the signal ends the supervised process and not a child of it.
  Result killed = RunProcess(Shell("kill -SEGV $$"));
  EXPECT_EQ(killed.end, Result::End::kSignalled);
  EXPECT_EQ(killed.signal, SIGSEGV);
  EXPECT_EQ(killed.ShellStatus(), 128 + SIGSEGV);

  struct NotStartedCase {
    Launch launch;
    const char* step;
    int error;
  };
  Launch missing;
  missing.argv = {dir / "absent"};
  Launch no_directory = Shell("exit 0");
  no_directory.work_dir = dir / "absent";
  Launch no_input = Shell("exit 0");
  no_input.input_file = dir / "absent";
  Launch not_on_path;
  not_on_path.argv = {"surely-no-such-program-here"};
  not_on_path.search_path = true;
  // "open" fails before the fork and the other steps in the child, yet both must come back in the
  // same form. The shell itself exists in the second and third cases, so ENOENT can only come from
  // the missing path.
  const NotStartedCase cases[] = {{missing, "exec", ENOENT},
                                  {no_directory, "chdir", ENOENT},
                                  {no_input, "open", ENOENT},
                                  {not_on_path, "exec", ENOENT}};
  for (const NotStartedCase& c : cases) {
    Result result = RunProcess(c.launch);
    EXPECT_EQ(result.end, Result::End::kNotStarted) << c.step;
    EXPECT_EQ(result.start_step, c.step);
    EXPECT_EQ(result.start_error, c.error) << c.step;
    EXPECT_EQ(result.ShellStatus(), -1);
  }

  Launch on_path;
  on_path.argv = {"sh", "-c", "exit 4"};
  on_path.search_path = true;
  EXPECT_EQ(RunProcess(on_path).exit_code, 4);
}

TEST(Run, LooksTheProgramUpAlongThePathAsExecDoes) {
  Scratch dir;
  const std::string& d = dir.Path();
  fs::create_directories(d + "/empty");
  WriteFile(d + "/denied/tool", "#!/bin/sh\necho denied\n");  // no execute bit
  for (const std::string place : {"found", "work"}) {
    WriteFile(d + "/" + place + "/tool", "#!/bin/sh\necho " + place + "\n");
    fs::permissions(d + "/" + place + "/tool", fs::perms(0755));
  }
  struct Case {
    std::string path;
    const char* output;  // when it runs
    int error;           // of the exec, when it does not
  };
  const Case cases[] = {
      {d + "/empty:" + d + "/denied:" + d + "/found", "found\n", 0},
      {d + "/empty:" + d + "/denied", "", EACCES},
      {d + "/empty", "", ENOENT},
      {d + "/denied::" + d + "/found", "work\n", 0},  // the empty one: the working directory
  };
  const char* own = std::getenv("PATH");
  const std::string saved = own != nullptr ? own : "";
  for (const Case& c : cases) {
    Launch launch;
    launch.argv = {"tool"};
    launch.search_path = true;
    launch.work_dir = d + "/work";
    ::setenv("PATH", c.path.c_str(), 1);
    Result result = RunProcess(launch);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(result.output, c.output) << c.path;
    EXPECT_EQ(result.end, c.error == 0 ? Result::End::kExited : Result::End::kNotStarted);
    EXPECT_EQ(result.start_error, c.error) << c.path;
  }
}

TEST(Run, SetsTheResourceLimitsInTheChild) {
  Scratch dir;
  // exec puts head in the shell's place. Otherwise the signal would end a child of the shell, and
  // the run would count as a normal exit with a code above 128.
  Launch file_size = Shell("exec head -c 5000 /dev/zero > big");
  file_size.work_dir = dir.Path();
  file_size.limits = {{RLIMIT_FSIZE, 4096}};
  Result result = RunProcess(file_size);
  EXPECT_EQ(result.end, Result::End::kSignalled);
  EXPECT_EQ(result.signal, SIGXFSZ);
  // Of the 5000 bytes the first 4096 still fit; the write beyond them raises SIGXFSZ.
  EXPECT_EQ(fs::file_size(dir / "big"), 4096u);

  Launch open_files = Shell("ulimit -n; ulimit -H -n");
  open_files.limits = {{RLIMIT_NOFILE, 17}};
  // The first line is the soft limit, the second the hard one: both take the single value.
  EXPECT_EQ(RunProcess(open_files).output, "17\n17\n");
}

TEST(Run, StartsTheProgramWithDefaultSignalsAndAnEmptyMask) {
  // Ignored and blocked here; a program must not inherit either.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before = {};
  // The old disposition and mask are kept and put back before the checks, as later tests may run
  // in this same process.
  ASSERT_EQ(::sigaction(SIGTERM, &ignore, &before), 0);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigset_t mask_before;
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &mask_before), 0);
  // Had the ignored SIGTERM been inherited, the kill would do nothing and the script would go on
  // to exit 0.
  Result result = RunProcess(Shell("kill -TERM $$; exit 0"));
  Result masked = RunProcess(Shell("grep -E '^Sig(Blk|Ign):' /proc/self/status"));
  ::pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
  ::sigaction(SIGTERM, &before, nullptr);
  EXPECT_EQ(result.end, Result::End::kSignalled);
  EXPECT_EQ(result.signal, SIGTERM);
  // The masks are those of grep, which reads its own status: 16 hex digits, one bit for each of 64
  // signals, all clear.
  EXPECT_EQ(masked.output, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

// Read by a program that leaves its mask as it found it: a shell would unblock signals itself.
TEST(Run, StartsTheProgramWithAnEmptyMaskWhateverTheRunnersMask) {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigaddset(&blocked, SIGTERM);
  sigset_t mask_before;
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &mask_before), 0);
  Launch launch;
  launch.argv = {PROCESS_TEST_HELPER, "mask"};
  Result masked = RunProcess(launch);
  ::pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
  EXPECT_TRUE(masked.Succeeded());
  EXPECT_EQ(masked.output, "blocked: \n");
}

TEST(Run, HandsTheRunningProgramToItsStartHook) {
  Launch launch;
  launch.argv = {"/bin/sleep", "1000"};
  fs::path seen;
  // The exec has succeeded: the process is the program's, though the kernel may still be
  // laying out its memory (its command line, for one, may not be there yet).
  launch.on_started = [&](pid_t pid) {
    seen = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe");
    ::kill(pid, SIGTERM);
  };
  Result result = RunProcess(launch);
  EXPECT_EQ(seen, fs::canonical("/bin/sleep"));
  EXPECT_EQ(result.end, Result::End::kSignalled);
  EXPECT_EQ(result.signal, SIGTERM);
}

TEST(Run, PinsTheProgramToItsCore) {
  Launch launch;
  launch.argv = {PROCESS_TEST_HELPER, "cores"};
  launch.cpu = 0;
  EXPECT_EQ(RunProcess(launch).output, "0\n");
}

TEST(Run, RunsAsTheUserItIsGiven) {
  Launch launch;
  launch.argv = {"/usr/bin/id", "-u"};
  launch.user = 65534;
  Result result = RunProcess(launch);
  // Only root may change its user. For others the first of the three calls is refused already, and
  // the step still bears the name "setuid".
  if (::geteuid() == 0) {
    EXPECT_EQ(result.output, "65534\n");
  } else {
    EXPECT_EQ(result.end, Result::End::kNotStarted);
    EXPECT_EQ(result.start_step, "setuid");
  }
}

// A limit the supervisor watches: asked while the program runs, and the end is told apart.
TEST(Run, StopsTheProgramWhenTheWatchSaysItIsOverItsLimit) {
  Launch launch = Shell("sleep 30");
  int asked = 0;
  launch.over_limit = [&asked] { return ++asked >= 5; };
  launch.watch_every = std::chrono::milliseconds(5);
  const Result result = RunProcess(launch);
  EXPECT_EQ(result.end, Result::End::kOverLimit);
  EXPECT_EQ(result.signal, SIGKILL);
  EXPECT_GE(asked, 5);
  EXPECT_LT(result.wall, std::chrono::seconds(10));

  Launch quick = Shell("exit 0");
  quick.over_limit = [] { return false; };
  EXPECT_TRUE(RunProcess(quick).Succeeded());
}

TEST(Run, StartsTheProgramInASessionKeyringOfItsOwn) {
  Launch launch;
  launch.argv = {PROCESS_TEST_HELPER, "keyring"};
  const std::string inherited = RunProcess(launch).output;
  launch.new_session_keyring = true;
  const std::string own = RunProcess(launch).output;
  const std::string again = RunProcess(launch).output;
  ASSERT_FALSE(own.empty());
  EXPECT_NE(own, inherited);
  EXPECT_NE(own, again) << "each program gets a new one";
}

TEST(Run, JoinsEveryControlGroupItIsGiven) {
  Scratch dir;
  // Not a real control group: the child writes "0" into each procs file as it would there.
  const fs::path a = fs::path(dir.Path()) / "a";
  const fs::path b = fs::path(dir.Path()) / "b";
  for (const fs::path& group : {a, b}) {
    fs::create_directory(group);
    WriteFile(group / "cgroup.procs", "");
  }
  Launch launch = Shell("exit 0");
  launch.cgroups = {a.string(), b.string()};
  EXPECT_TRUE(RunProcess(launch).Succeeded());
  EXPECT_EQ(ReadFile(a / "cgroup.procs"), "0\n");
  EXPECT_EQ(ReadFile(b / "cgroup.procs"), "0\n");
  launch.cgroups.push_back(dir / "missing");
  const Result missing = RunProcess(launch);
  EXPECT_EQ(missing.end, Result::End::kNotStarted);
  EXPECT_EQ(missing.start_step, "cgroup");
}

TEST(Run, CountsTheResourcesOfTheProgramAndItsWaitedForChildren) {
  Launch spin;
  spin.argv = {PROCESS_TEST_HELPER, "spin", "300"};
  Result spun = RunProcess(spin);
  EXPECT_TRUE(spun.Succeeded());
  // The helper burns its 300 ms in a child it waits for, so 300000 microseconds are reached only
  // if waited-for children are counted.
  EXPECT_GE(spun.cpu_microseconds, 300000);

  Launch allocate;
  allocate.argv = {PROCESS_TEST_HELPER, "allocate", "100"};
  Result allocated = RunProcess(allocate);
  EXPECT_TRUE(allocated.Succeeded());
  // 100 MiB are 102400 KiB, again touched in a child of the helper.
  EXPECT_GE(allocated.peak_rss_kib, 100 * 1024);
}

TEST_F(Orphans, KillsTheWholeGroupAtTheTimeout) {
  Scratch dir;
  // The background process is left by a subshell that has ended, so no shell can reap it
  // first: only the group kill can end it, and only this test reaps it.
  Launch launch = Shell("(sleep 1000 & echo $! > background); sleep 1000");
  launch.work_dir = dir.Path();
  launch.timeout = std::chrono::seconds(5);  // ample time to start the background process
  Result result = RunProcess(launch);
  EXPECT_EQ(result.end, Result::End::kTimedOut);
  EXPECT_EQ(result.signal, SIGKILL);
  const std::string background = ReadFile(dir / "background");
  // Also keeps std::stoi below from throwing on an empty string.
  ASSERT_FALSE(background.empty()) << "the background process did not start in time";
  EXPECT_EQ(EndingSignal(std::stoi(background)), SIGKILL);
}

TEST_F(Orphans, EndsWhatTheProgramLeftRunningUnlessAskedNotTo) {
  // Left running, the background process would hold the captured output open: the timeout
  // bounds the run then.
  Launch first = Shell("sleep 1000 & echo $!");
  first.timeout = std::chrono::seconds(30);
  Result ended = RunProcess(first);
  EXPECT_TRUE(ended.Succeeded());
  // The run would count as a success even if it had lasted until its timeout, so this signal is
  // what proves that the group was killed.
  EXPECT_EQ(EndingSignal(std::stoi(ended.output)), SIGKILL);

  // The redirection frees the captured pipe. There is no timeout here, so the run would otherwise
  // last as long as the sleep.
  Launch launch = Shell("sleep 1000 > /dev/null 2>&1 & echo $!");
  launch.end_group_with_program = false;
  Result left = RunProcess(launch);
  EXPECT_TRUE(left.Succeeded());
  const pid_t server = std::stoi(left.output);
  EXPECT_EQ(::kill(server, SIGTERM), 0);
  // kill succeeds on an ended but unreaped process too; only the ending signal shows that the
  // server was still alive.
  EXPECT_EQ(EndingSignal(server), SIGTERM);
}

// The first line that a program writes to `path`, waited for within a bound: empty when none
// came.
std::string FirstLine(const fs::path& path) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string text;
  while (std::chrono::steady_clock::now() < bound) {
    if (fs::exists(path)) text = ReadFile(path);
    if (text.find('\n') != std::string::npos) return text.substr(0, text.find('\n'));
    ::usleep(1000);
  }
  return "";
}

TEST_F(Orphans, EndsWithTheProcessThatStartedItAsAnyUser) {
  std::vector<std::optional<uid_t>> users = {std::nullopt};
  if (::geteuid() == 0) users.push_back(65534);
  for (const std::optional<uid_t>& user : users) {
    Scratch dir;
    // The process between: it starts the program and dies as soon as the program runs.
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
      Launch launch;
      launch.argv = {"/bin/sleep", "1000"};
      launch.user = user;
      launch.die_with_parent = true;
      launch.on_started = [&](pid_t program) {
        WriteFile(dir / "program", std::to_string(program) + "\n");
        ::_exit(0);
      };
      RunProcess(launch);
      ::_exit(1);
    }
    EXPECT_EQ(EndingSignal(starter), 0);
    const std::string program = FirstLine(dir / "program");
    ASSERT_FALSE(program.empty()) << "the program did not start";
    EXPECT_EQ(EndingSignal(std::stoi(program)), SIGKILL) << (user ? "as another user" : "");
  }
}

TEST_F(Orphans, KillsTheGroupAndReapsTheProgramWhenTheRunIsLeftByAnException) {
  Scratch dir;
  Launch launch = Shell("sleep 1000 & echo $! > background; wait");
  launch.work_dir = dir.Path();
  pid_t program = 0;
  std::string background;
  launch.on_started = [&](pid_t pid) {
    program = pid;
    background = FirstLine(dir / "background");
    throw std::runtime_error("the hook failed");
  };
  EXPECT_THROW(RunProcess(launch), std::runtime_error);
  ASSERT_FALSE(background.empty()) << "the background process did not start in time";
  EXPECT_EQ(::waitpid(program, nullptr, WNOHANG), -1) << "the program was left unreaped";
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(EndingSignal(std::stoi(background)), SIGKILL);
}

TEST_F(Orphans, KillsTheGroupAndEndsTheRunWhenPollFails) {
  // Without a kill the reaping would wait for the program for ever, timeout or none.
  for (const std::chrono::milliseconds timeout :
       {std::chrono::milliseconds(0), std::chrono::milliseconds(600000)}) {
    Scratch dir;
    Launch launch = Shell("sleep 1000 & echo $! > background; wait");
    launch.work_dir = dir.Path();
    launch.timeout = timeout;
    const fs::path background = dir / "background";
    int failed = 0;
    // Works until the background process has started, then fails as when the kernel has no
    // memory for the poll; it waits a little at a time meanwhile, to look at the file.
    auto poll = [&](pollfd* watched, nfds_t count, int wait_ms) {
      if (ReadFile(background).find('\n') == std::string::npos) {
        return ::poll(watched, count, wait_ms < 0 ? 10 : std::min(wait_ms, 10));
      }
      ++failed;
      errno = ENOMEM;
      return -1;
    };
    Result result = RunProcess(launch, poll);
    EXPECT_EQ(failed, 1) << timeout.count();
    EXPECT_EQ(result.supervision_error, ENOMEM);
    EXPECT_EQ(result.end, Result::End::kSignalled);
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_EQ(EndingSignal(std::stoi(FirstLine(background))), SIGKILL);
  }
}

// StopAllProcesses marks the whole process as stopping, so it runs in a process of its own.
void StopOnSignal(int) {
  StopAllProcesses();
}

[[noreturn]] void StopFromASignalHandler(const std::string& started) {
  ::signal(SIGINT, StopOnSignal);
  Result running;
  // The file appears once the script runs, so the signal is raised while RunProcess supervises it;
  // "wait" keeps the shell from ending first. running is read only after the join.
  std::thread runner(
      [&] { running = RunProcess(Shell("sleep 1000 & touch " + started + "; wait")); });
  while (!fs::exists(started)) ::usleep(1000);
  ::raise(SIGINT);
  runner.join();
  // Started after the request, so it must be killed as well instead of sleeping for 1000 seconds.
  Result later = RunProcess(Shell("sleep 1000"));
  std::exit(running.end == Result::End::kStopped && later.end == Result::End::kStopped ? 0 : 1);
}

TEST(StopAllProcesses, StopsRunningAndLaterProgramsFromASignalHandler) {
  // This style runs the statement in a newly started copy of the test binary rather than in a
  // plain fork, which suits code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Scratch dir;
  EXPECT_EXIT(StopFromASignalHandler(dir / "started"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace process
