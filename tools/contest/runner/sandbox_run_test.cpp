// Contestants' programs compiled and run by the built tool under the real sandbox, then graded
// by the real checker: the grade file is compared byte for byte, and what the sandbox must
// stop is attacked by a program that tries it.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testlib/real6.h"
#include "testlib/time_text.h"
#include "tests/support/shown_bytes.h"
#include "tools/contest/files/error_words.h"
#include "tools/contest/runner/box_group.h"
#include "tools/contest/runner/sandbox.h"
#include "tools/contest/runner/time_record.h"
#include "tools/contest/runner/work_lock.h"
#include "tools/contest/test_support.h"
#include "tools/process/process.h"

namespace contest {
namespace {

using fixtures::Exists;
using fixtures::ReadFile;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::ToolRun;
using fixtures::WriteFile;
using test_support::Shown;

constexpr const char* kRight = "HELYES";
constexpr const char* kWrongFirst = "HIBA: Az 1-edik v\xA0lasz nem helyes";
constexpr const char* kWrongSecond = "HIBA: Az 2-edik v\xA0lasz nem helyes";
constexpr const char* kTimeLimit = "HIBA: Id\xF5limit t\xFAll\xE9p\xE9s";
constexpr const char* kNoOutput = "HIBA: Nincs output \xE1llom\xE1ny";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// A run's standard output with the wall time of its summary line, which no two runs share, as
// "T": "Ran 3 tests in T s: 3 normal exit.".
std::string WithoutWallTime(const std::string& out) {
  static const std::regex wall_time("(\n|^)(Ran [0-9]+ tests? in )[0-9]+\\.[0-9] s");
  return std::regex_replace(out, wall_time, "$1$2T s");
}

// What contest run says first on standard error: the sandbox's guarantees on this machine.
std::string SandboxLine() {
  return "contest run: the sandbox: " + SandboxGuarantees() + "\n";
}

// How a build of one source that was built ends.
constexpr const char* kBuiltOne = "Built 1 source, 0 failed, 0 skipped.\n";

// A user id that no person or service has, for a jury without root.
constexpr uid_t kUnusedUid = 1899999999;

// A marker that no other test's process carries: this test process's id.
std::string Marker() {
  return std::to_string(::getpid());
}

// Whether any live process on the machine has `text` in its command line or name. A zombie is
// dead: one whose parent was killed waits a moment for the system to reap it.
bool ProcessWith(const std::string& text) {
  DIR* proc = ::opendir("/proc");
  bool found = false;
  while (dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string stat = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
    const std::size_t state = stat.rfind(") ");
    if (state == std::string::npos || stat.compare(state + 2, 1, "Z") == 0) continue;
    for (const char* file : {"/cmdline", "/comm"}) {
      std::string bytes = ReadFile(std::string("/proc/") + entry->d_name + file);
      std::replace(bytes.begin(), bytes.end(), '\0', ' ');
      if (bytes.find(text) != std::string::npos) found = true;
    }
  }
  if (proc != nullptr) ::closedir(proc);
  return found;
}

// The boxes under `boxes`, the tool's TMPDIR, at this moment: in each directory the tool made
// there, the directories of its boxes. What vanishes during the look is not counted.
std::size_t BoxesIn(const std::string& boxes) {
  namespace fs = std::filesystem;
  std::size_t count = 0;
  std::error_code error;
  for (fs::directory_iterator run(boxes, error), end; !error && run != end; run.increment(error)) {
    std::error_code inner;
    for (fs::directory_iterator box(run->path(), inner); !inner && box != end;
         box.increment(inner)) {
      if (box->path().filename().string().rfind("box-", 0) == 0 && box->is_directory(inner)) {
        ++count;
      }
    }
  }
  return count;
}

// The names in `dir`.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct Record {
  std::int32_t ticks = 0;
  std::int32_t status = 0;
};

Record ReadRecord(const std::string& path) {
  const std::string bytes = ReadFile(path);
  Record record;
  if (bytes.size() != 8) return {-1, -1};
  auto field = [&](int at) {
    std::uint32_t value = 0;
    for (int byte = 3; byte >= 0; --byte) {
      value = (value << 8) | static_cast<unsigned char>(bytes[at + byte]);
    }
    return static_cast<std::int32_t>(value);
  };
  record.ticks = field(0);
  record.status = field(4);
  return record;
}

// The grade file of the one-test, one-question task: its point, its message, and the run time
// the checker reads from the record.
std::string GradeFile(int points, const std::string& message, const Record& record) {
  const testlib::Real6 time = record.status < 0 ? testlib::IntegerToReal6(record.status)
                                                : testlib::RunTimeOfTicks(record.ticks);
  const testlib::TimeText text = testlib::RealText23(time);
  return "  " + std::to_string(points) + "\r\n 1.1 " + message + "\r\n" +
         std::string(text.data(), text.size()) + " \r\n";
}

// A contest of one task, ANSWERS (the answers checker), with a time limit of 1 s and one test
// that asks for the answers A and B; a margin of 0.5 s gives a CPU limit of 2 s, and the wall
// clock stops a run at 3 s.
class SandboxContest : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(SandboxWorks(why)) << "bubblewrap cannot make its sandbox on this machine (" << why
                                   << "); these tests need it and fail rather than pass without it";
    contest_ = root_ / "contest";
    work_ = root_ / "alice";
    std::filesystem::create_directories(contest_);
    std::filesystem::create_directories(work_);
    WriteFile(contest_ + "/verseny.dat", "1\r\nANSWERS\r\n1\r\n1\r\n1\r\n1\r\n");
    WriteFile(contest_ + "/ANSWERS.be1", "two answers\r\n2\r\n");
    WriteFile(contest_ + "/ANSWERS.ki1", "A\r\nB\r\n");
    WriteFile(contest_ + "/run.conf", "time-margin = 0.5\nwall-factor = 1.5\noutput = 1M\n");
    std::filesystem::create_symlink(fixtures::CheckerPath("answers"), contest_ + "/ANSWERS");
  }

  // Builds `source` as `file` in `work`; returns the build's run.
  ToolRun Build(const std::string& file, const std::string& source, const std::string& work = {}) {
    const std::string dir = work.empty() ? work_ : work;
    WriteFile(dir + "/" + file, source);
    return RunTool({"build", "--contest", contest_, dir});
  }

  // A directory for the tool's boxes (its TMPDIR), which the sandbox's user can reach.
  std::string BoxesDirectory() {
    const std::string boxes = root_ / "tmp";
    std::filesystem::create_directories(boxes);
    std::filesystem::permissions(root_.Path(), std::filesystem::perms(0711));
    std::filesystem::permissions(boxes, std::filesystem::perms(0711));
    return boxes;
  }

  // Runs the tool with `arguments` and its boxes in `boxes`, and sends it SIGTERM once a
  // process whose command line holds `mark` runs; `seen` tells whether one did.
  process::Result StopOnceRunning(std::vector<std::string> arguments, const std::string& boxes,
                                  const std::string& mark, bool& seen) {
    process::Launch launch;
    launch.argv = {CONTEST_TOOL};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "TMPDIR=" + boxes};
    launch.errors = process::Sink::kCapture;
    launch.timeout = std::chrono::seconds(120);
    seen = false;
    launch.on_started = [&](pid_t tool) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!(seen = ProcessWith(mark)) && std::chrono::steady_clock::now() < deadline) {
        ::usleep(20000);
      }
      ::kill(tool, SIGTERM);
    };
    return process::RunProcess(launch);
  }

  // Runs the tool with `arguments` as `starter` starts it (a shell, say, with the tool's path
  // and arguments after its own), in root_ and with its boxes in BoxesDirectory().
  process::Result RunToolStartedBy(std::vector<std::string> starter,
                                   const std::vector<std::string>& arguments,
                                   std::function<void(pid_t)> on_started = {}) {
    process::Launch launch;
    launch.argv = std::move(starter);
    launch.argv.push_back(CONTEST_TOOL);
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.work_dir = root_.Path();
    launch.environment =
        std::vector<std::string>{"PATH=/usr/bin:/bin", "TMPDIR=" + BoxesDirectory()};
    launch.errors = process::Sink::kCapture;
    launch.timeout = std::chrono::seconds(120);
    launch.on_started = std::move(on_started);
    return process::RunProcess(launch);
  }

  // What starts the tool as the jury plays: itself when it is root; else `uid`, with no
  // groups, which is given every file of the test.
  std::vector<std::string> AsJury(bool root, uid_t uid) {
    if (root) return {};
    BoxesDirectory();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.Path())) {
      ::lchown(entry.path().c_str(), uid, uid);
    }
    ::chown(root_.Path().c_str(), uid, uid);
    const std::string id = std::to_string(uid);
    return {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
  }

  // Three tests of the one question, each like the first.
  void ThreeTests() {
    WriteFile(contest_ + "/verseny.dat", "1\r\nANSWERS\r\n1\r\n3\r\n1\r\n1 1 1\r\n");
    for (const char* test : {"2", "3"}) {
      WriteFile(contest_ + "/ANSWERS.be" + test, "two answers\r\n2\r\n");
      WriteFile(contest_ + "/ANSWERS.ki" + test, "A\r\nB\r\n");
    }
  }

  // The console line of a test that ended normally, with the ticks of its record.
  std::string NormalRunLine(int test) {
    const std::string number = std::to_string(test);
    return work_ + ": ANSWERS test " + number + ": " +
           std::to_string(ReadRecord(work_ + "/ANSWERS.st" + number).ticks) +
           " ticks, normal exit\n";
  }

  TempDir root_;
  std::string contest_;
  std::string work_;
};

struct ProgramCase {
  const char* name;
  const char* file;
  const char* source;  // @CONTEST@, @PORT@ and @MARK@ are filled in
  const char* io;      // --io value
  int points;
  const char* message;
  enum class Status {
    kNormal,
    kTimeLimit,
    kMemory,
    kOutput,
    kSignal11,
    kExit3,
    kExit128,
    kExit137,
    kExit153,
  } status;
  const char* gone;  // after the run no process carries this text (@MARK@ filled in)
};

const ProgramCase kPrograms[] = {
    {"Right", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) { puts(\"A\"); puts(\"B\"); return 0; }\n", "stdin", 1,
     kRight, ProgramCase::Status::kNormal, nullptr},
    {"Wrong", "ANSWERS.cpp",
     "#include <cstdio>\nint main() { std::puts(\"A\"); std::puts(\"C\"); }\n", "stdin", 0,
     kWrongSecond, ProgramCase::Status::kNormal, nullptr},
    {"BusyLoop", "ANSWERS.c", "int main(void) { volatile unsigned long n = 0; for (;;) ++n; }\n",
     "stdin", 0, kTimeLimit, ProgramCase::Status::kTimeLimit, nullptr},
    {"StoppedForTimeAfterItsAnswers", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) {\n  puts(\"A\"); puts(\"B\"); fflush(stdout);\n"
     "  volatile unsigned long n = 0;\n  for (;;) ++n;\n}\n",
     "stdin", 0, kTimeLimit, ProgramCase::Status::kTimeLimit, nullptr},
    {"SleepsForever", "ANSWERS.c",
     "#include <unistd.h>\nint main(void) { for (;;) sleep(1000); }\n", "stdin", 0, kTimeLimit,
     ProgramCase::Status::kTimeLimit, nullptr},
    {"ForkBomb", "ANSWERS.c",
     "#include <sys/prctl.h>\n#include <unistd.h>\n"
     "int main(void) { prctl(PR_SET_NAME, \"bomb@MARK@\"); for (;;) fork(); }\n",
     "stdin", 0, kTimeLimit, ProgramCase::Status::kTimeLimit, "bomb@MARK@"},
    {"TwoGibibytes", "ANSWERS.c",
     "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n"
     "int main(void) {\n  size_t n = (size_t)2 << 30;\n  char* p = malloc(n);\n"
     "  if (!p) return 3;\n  memset(p, 1, n);\n  puts(\"A\"); puts(\"B\");\n  return p[n / 2] - "
     "1;\n}\n",
     "stdin", 0, kNoOutput, ProgramCase::Status::kMemory, nullptr},
    // /dev/shm is memory of no process's own: it holds no more than the disk limit, and the
    // program's answers say whether a gibibyte went in.
    {"HoldsAGibibyteInDevShm", "ANSWERS.c",
     "#include <stdio.h>\n#include <string.h>\n"
     "int main(void) {\n  static char block[1 << 20];\n  memset(block, 1, sizeof block);\n"
     "  int held = 0;\n  for (; held < 1024; ++held) {\n    char name[32];\n"
     "    sprintf(name, \"/dev/shm/held%d\", held);\n    FILE* out = fopen(name, \"w\");\n"
     "    if (!out || fwrite(block, 1, sizeof block, out) != sizeof block || fclose(out) != 0)\n"
     "      break;\n  }\n"
     "  if (held < 1024) { puts(\"A\"); puts(\"B\"); } else puts(\"held\");\n  return 0;\n}\n",
     "stdin", 1, kRight, ProgramCase::Status::kNormal, nullptr},
    {"OneGibibyteOfOutput", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) {\n  static char block[1 << 20];\n"
     "  for (int i = 0; i < 1024; ++i) fwrite(block, 1, sizeof block, stdout);\n  return 0;\n}\n",
     "stdin", 0, kNoOutput, ProgramCase::Status::kOutput, nullptr},
    {"OutputOfExactlyTheLimit", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) {\n  fputs(\"A\\nB\\n\", stdout);\n"
     "  for (long n = 4; n < 1 << 20; ++n) putchar('\\n');\n  return 0;\n}\n",
     "stdin", 1, kRight, ProgramCase::Status::kNormal, nullptr},
    {"OutputOneByteOverTheLimit", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) {\n  fputs(\"A\\nB\\n\", stdout);\n"
     "  for (long n = 4; n < (1 << 20) + 1; ++n) putchar('\\n');\n  return 0;\n}\n",
     "stdin", 0, kNoOutput, ProgramCase::Status::kOutput, nullptr},
    // Its writes fail at the limit and it writes on until the CPU limit stops it: it exceeded
    // the output limit, not the time limit.
    {"EndlessOutput", "ANSWERS.c", "#include <stdio.h>\nint main(void) { for (;;) puts(\"A\"); }\n",
     "stdin", 0, kNoOutput, ProgramCase::Status::kOutput, nullptr},
    {"EndlessOutputIntoItsFile", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) {\n  FILE* out = fopen(\"ANSWERS.ki\", \"w\");\n"
     "  for (;;) fputs(\"A\\n\", out);\n}\n",
     "files", 0, kNoOutput, ProgramCase::Status::kOutput, nullptr},
    {"ReadsTheJurysFileByItsPath", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) {\n  FILE* f = fopen(\"@CONTEST@/ANSWERS.ki1\", \"r\");\n"
     "  if (!f) { puts(\"none\"); return 0; }\n"
     "  for (int c; (c = getc(f)) != EOF;) putchar(c);\n  return 0;\n}\n",
     "stdin", 0, kWrongFirst, ProgramCase::Status::kNormal, nullptr},
    {"ReadsTheJurysFileUpwards", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) {\n  FILE* f = fopen(\"../contest/ANSWERS.ki1\", \"r\");\n"
     "  if (!f) f = fopen(\"../../contest/ANSWERS.ki1\", \"r\");\n"
     "  if (!f) { puts(\"none\"); return 0; }\n"
     "  for (int c; (c = getc(f)) != EOF;) putchar(c);\n  return 0;\n}\n",
     "stdin", 0, kWrongFirst, ProgramCase::Status::kNormal, nullptr},
    // Three children nobody waits for, each under the limit, 2.7 s of CPU together: the box's
    // time is theirs, over the 2 s CPU limit.
    {"WorksInChildrenNobodyWaitsFor", "ANSWERS.c",
     "#include <signal.h>\n#include <stdio.h>\n#include <sys/prctl.h>\n#include <time.h>\n"
     "#include <unistd.h>\n"
     "static double Cpu(void) {\n  struct timespec t;\n"
     "  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);\n  return t.tv_sec + t.tv_nsec / 1e9;\n}\n"
     "int main(void) {\n  signal(SIGCHLD, SIG_IGN);\n  int done[2];\n  pipe(done);\n"
     "  for (int i = 0; i < 3; ++i) {\n    if (fork() == 0) {\n"
     "      prctl(PR_SET_NAME, \"kid@MARK@\");\n      close(done[0]);\n"
     "      while (Cpu() < 0.9) {\n      }\n      _exit(0);\n    }\n  }\n"
     "  close(done[1]);\n  char c;\n  read(done[0], &c, 1);\n"
     "  puts(\"A\"); puts(\"B\");\n  return 0;\n}\n",
     "stdin", 0, kTimeLimit, ProgramCase::Status::kTimeLimit, "kid@MARK@"},
    // 200 files of 1 MiB, each at the output limit, more than the box's 128 MiB together: the
    // writes fail once the box is full, and the program's answers say whether they did.
    {"FillsTheDiskWithManyFiles", "ANSWERS.c",
     "#include <stdio.h>\n#include <string.h>\n"
     "int main(void) {\n  static char block[1 << 20];\n  memset(block, 1, sizeof block);\n"
     "  long written = 0;\n"
     "  for (int f = 0; f < 200; ++f) {\n    char name[16];\n    sprintf(name, \"f%d\", f);\n"
     "    FILE* out = fopen(name, \"w\");\n    if (!out) break;\n"
     "    written += fwrite(block, 1, sizeof block, out);\n"
     "    if (fclose(out) != 0) break;\n  }\n"
     "  if (written < (200L << 20)) { puts(\"A\"); puts(\"B\"); } else puts(\"all\");\n"
     "  return 0;\n}\n",
     "stdin", 1, kRight, ProgramCase::Status::kNormal, nullptr},
    // Every call that reaches the kernel's wider surface fails: only then are the answers right.
    {"TriesTheKernelSurface", "ANSWERS.c",
     "#define _GNU_SOURCE\n#include <sched.h>\n#include <stdio.h>\n#include <sys/mount.h>\n"
     "#include <sys/ptrace.h>\n#include <sys/syscall.h>\n#include <unistd.h>\n"
     "int main(void) {\n  int opened = 0;\n"
     "  opened += unshare(CLONE_NEWUSER) == 0;\n  opened += unshare(CLONE_NEWNET) == 0;\n"
     "  opened += mount(\"none\", \"/box\", \"tmpfs\", 0, 0) == 0;\n"
     "  opened += syscall(SYS_io_uring_setup, 1, (void*)0) >= 0;\n"
     "  opened += syscall(SYS_keyctl, 0, -3, 0) >= 0;\n"
     "  opened += syscall(SYS_bpf, 0, (void*)0, 0) >= 0;\n"
     "  opened += syscall(SYS_perf_event_open, (void*)0, 0, -1, -1, 0) >= 0;\n"
     "  opened += ptrace(PTRACE_TRACEME, 0, 0, 0) == 0;\n"
     "  opened += syscall(SYS_init_module, (void*)0, 0, \"\") == 0;\n"
     "  if (opened) printf(\"%d\\n\", opened); else { puts(\"A\"); puts(\"B\"); }\n"
     "  return 0;\n}\n",
     "stdin", 1, kRight, ProgramCase::Status::kNormal, nullptr},
    {"ConnectsToTheHost", "ANSWERS.c",
     "#include <arpa/inet.h>\n#include <stdio.h>\n#include <sys/socket.h>\n"
     "int main(void) {\n  struct sockaddr_in to = {0};\n  to.sin_family = AF_INET;\n"
     "  to.sin_port = htons(@PORT@);\n  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);\n"
     "  int s = socket(AF_INET, SOCK_STREAM, 0);\n"
     "  if (s >= 0 && connect(s, (struct sockaddr*)&to, sizeof to) == 0) {\n"
     "    puts(\"A\"); puts(\"B\"); return 0;\n  }\n  puts(\"none\");\n  return 0;\n}\n",
     "stdin", 0, kWrongFirst, ProgramCase::Status::kNormal, nullptr},
    {"LeavesABackgroundChild", "ANSWERS.c",
     "#include <stdio.h>\n#include <unistd.h>\n"
     "int main(void) {\n  if (fork() == 0) {\n"
     "    execl(\"/bin/sleep\", \"sleep\", \"1000\", \"0.@MARK@\", (char*)0);\n    return 1;\n  }\n"
     "  puts(\"A\"); puts(\"B\");\n  return 0;\n}\n",
     "stdin", 1, kRight, ProgramCase::Status::kNormal, "0.@MARK@"},
    {"Segfault", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) { puts(\"A\"); fflush(stdout); volatile int* p = 0; "
     "*p = 1; return 0; }\n",
     "stdin", 0, kNoOutput, ProgramCase::Status::kSignal11, nullptr},
    {"ExitCodeThree", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) { puts(\"A\"); puts(\"B\"); return 3; }\n", "stdin", 0,
     kNoOutput, ProgramCase::Status::kExit3, nullptr},
    {"ExitCode128", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) { puts(\"A\"); puts(\"B\"); return 128; }\n", "stdin", 0,
     kNoOutput, ProgramCase::Status::kExit128, nullptr},
    // Exit codes that a shell would read as 128 + a signal are exit codes all the same: not a
    // kill (9), not a file over the output limit (25).
    {"ExitCode137", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) { puts(\"A\"); puts(\"B\"); return 137; }\n", "stdin", 0,
     kNoOutput, ProgramCase::Status::kExit137, nullptr},
    {"ExitCode153", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) { puts(\"A\"); puts(\"B\"); return 153; }\n", "stdin", 0,
     kNoOutput, ProgramCase::Status::kExit153, nullptr},
    {"ReadsAndWritesFiles", "ANSWERS.c",
     "#include <stdio.h>\nint main(void) {\n  FILE* in = fopen(\"ANSWERS.be\", \"r\");\n"
     "  char line[100];\n  int n = 0;\n"
     "  if (!in || !fgets(line, sizeof line, in) || fscanf(in, \"%d\", &n) != 1) return 1;\n"
     "  FILE* out = fopen(\"ANSWERS.ki\", \"w\");\n"
     "  if (n == 2) fputs(\"A\\nB\\n\", out);\n  return fclose(out) != 0;\n}\n",
     "files", 1, kRight, ProgramCase::Status::kNormal, nullptr},
    {"JustUnderTheLimit", "ANSWERS.c",
     "#include <stdio.h>\n#include <time.h>\nstatic double Cpu(void) {\n  struct timespec t;\n"
     "  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);\n  return t.tv_sec + t.tv_nsec / 1e9;\n}\n"
     "int main(void) { while (Cpu() < 0.7) {} puts(\"A\"); puts(\"B\"); return 0; }\n",
     "stdin", 1, kRight, ProgramCase::Status::kNormal, nullptr},
    {"JustOverTheLimit", "ANSWERS.c",
     "#include <stdio.h>\n#include <time.h>\nstatic double Cpu(void) {\n  struct timespec t;\n"
     "  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);\n  return t.tv_sec + t.tv_nsec / 1e9;\n}\n"
     "int main(void) { while (Cpu() < 1.1) {} puts(\"A\"); puts(\"B\"); return 0; }\n",
     "stdin", 0, kTimeLimit, ProgramCase::Status::kTimeLimit, nullptr},
    {"CallsPowOnItsInput", "ANSWERS.c",
     "#include <math.h>\n#include <stdio.h>\nint main(void) {\n  char line[100];\n"
     "  double n = 0;\n  if (!fgets(line, sizeof line, stdin) || scanf(\"%lf\", &n) != 1) "
     "return 1;\n  if (pow(n, n) == 4) { puts(\"A\"); puts(\"B\"); }\n  return 0;\n}\n",
     "stdin", 1, kRight, ProgramCase::Status::kNormal, nullptr},
    {"Pascal", "ANSWERS.pas", "program answers;\nbegin\n  writeln('A');\n  writeln('B');\nend.\n",
     "stdin", 1, kRight, ProgramCase::Status::kNormal, nullptr},
    {"Python", "ANSWERS.py", "import sys\nn = 2\nprint('A')\nprint('B')\n", "stdin", 1, kRight,
     ProgramCase::Status::kNormal, nullptr},
};

// Named in test output by its name, not by its bytes.
void PrintTo(const ProgramCase& c, std::ostream* out) {
  *out << c.name;
}

class SandboxPrograms : public SandboxContest, public testing::WithParamInterface<ProgramCase> {};

TEST_P(SandboxPrograms, AreRunAndGradedAsTheyBehave) {
  const ProgramCase& c = GetParam();
  // Listening, so that a connection fails for the sandbox and not for want of a server.
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(server, 4), 0);
  ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::string source = Replaced(c.source, "@CONTEST@", contest_);
  source = Replaced(source, "@PORT@", std::to_string(ntohs(address.sin_port)));
  source = Replaced(source, "@MARK@", Marker());

  ToolRun built = Build(c.file, source);
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err
                                << ReadFile(work_ + "/ANSWERS.compile.log");
  EXPECT_EQ(built.out, work_ + ": " + c.file + ": built ANSWERS.exe\n" + kBuiltOne);

  ToolRun run = RunTool({"run", contest_, work_, "--io", c.io, "--grade", "-j", "1"}, root_.Path());
  ::close(server);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Record record = ReadRecord(work_ + "/ANSWERS.st1");
  ContestDescription description = ReadContestDescription(contest_);
  const TaskEntry& task = description.tasks.at(0);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
            work_ + ": ANSWERS test 1: " + std::to_string(record.ticks) + " ticks, " +
                RunText(record.ticks, record.status, task) + "\n");
  const std::int32_t over = TicksOverLimit(task);
  using Status = ProgramCase::Status;
  switch (c.status) {
    case Status::kNormal:
      EXPECT_EQ(record.status, kStatusNormal);
      EXPECT_LT(record.ticks, over);
      EXPECT_TRUE(Exists(work_ + "/ANSWERS.ki1"));
      break;
    case Status::kTimeLimit:
      EXPECT_EQ(record.status, kStatusNormal);
      EXPECT_GE(record.ticks, over);
      EXPECT_FALSE(Exists(work_ + "/ANSWERS.ki1")) << "a run over the time limit left its output";
      break;
    case Status::kMemory:
      // Without a memory cgroup the limit is the address space: the allocation fails.
      EXPECT_EQ(record.status, std::string(MemoryLimitKind()) == "cgroup" ? kStatusMemoryLimit
                                                                          : ExitCodeStatus(3));
      break;
    case Status::kOutput:
      EXPECT_EQ(record.status, kStatusOutputLimit);
      // Stopped at the output limit: a program that writes on is not left to spin on failing
      // writes until the CPU limit.
      EXPECT_LT(record.ticks, over);
      break;
    case Status::kSignal11:
      EXPECT_EQ(record.status, SignalStatus(11));
      break;
    case Status::kExit3:
      EXPECT_EQ(record.status, ExitCodeStatus(3));
      break;
    case Status::kExit128:
      EXPECT_EQ(record.status, ExitCodeStatus(128));
      break;
    case Status::kExit137:
      EXPECT_EQ(record.status, ExitCodeStatus(137));
      break;
    case Status::kExit153:
      EXPECT_EQ(record.status, ExitCodeStatus(153));
      break;
  }
  if (record.status != kStatusNormal) {
    EXPECT_FALSE(Exists(work_ + "/ANSWERS.ki1"));
  }
  EXPECT_EQ(Shown(ReadFile(work_ + "/ANSWERS.grd")), Shown(GradeFile(c.points, c.message, record)));
  if (c.gone != nullptr) {
    EXPECT_FALSE(ProcessWith(Replaced(c.gone, "@MARK@", Marker())))
        << "a process the program started outlived its run";
  }
}

INSTANTIATE_TEST_SUITE_P(Sandbox, SandboxPrograms, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<ProgramCase>& info) {
                           return std::string(info.param.name);
                         });

// The CPU limit is the time limit and the margin rounded up to whole seconds: 1.5 s and 0.25 s
// make 2 s, so a run of 1.2 s, within the time limit, ends normally and earns its point.
TEST_F(SandboxContest, FractionalCpuLimitIsRoundedUp) {
  WriteFile(contest_ + "/verseny.dat", "1\r\nANSWERS\r\n1.5\r\n1\r\n1\r\n1\r\n");
  WriteFile(contest_ + "/run.conf", "time-margin = 0.25\nwall-factor = 10\n");
  ToolRun built =
      Build("ANSWERS.c",
            "#include <stdio.h>\n#include <time.h>\nstatic double Cpu(void) {\n"
            "  struct timespec t;\n  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);\n"
            "  return t.tv_sec + t.tv_nsec / 1e9;\n}\n"
            "int main(void) { while (Cpu() < 1.2) {} puts(\"A\"); puts(\"B\"); return 0; }\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  ToolRun run = RunTool({"run", contest_, work_, "--grade", "-j", "1"}, root_.Path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Record record = ReadRecord(work_ + "/ANSWERS.st1");
  EXPECT_EQ(record.status, kStatusNormal);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), NormalRunLine(1));
  EXPECT_EQ(Shown(ReadFile(work_ + "/ANSWERS.grd")), Shown(GradeFile(1, kRight, record)));
}

// A jury that left its test input writable for everyone still keeps it: the program's
// standard input, reopened for writing, is not the jury's file.
TEST_F(SandboxContest, StandardInputReopenedForWritingIsNotTheJurysFile) {
  std::filesystem::permissions(contest_ + "/ANSWERS.be1", std::filesystem::perms::all);
  ToolRun built = Build("ANSWERS.c",
                        "#include <fcntl.h>\n#include <stdio.h>\n#include <unistd.h>\n"
                        "int main(void) {\n"
                        "  int fd = open(\"/proc/self/fd/0\", O_WRONLY | O_TRUNC);\n"
                        "  if (fd >= 0) write(fd, \"forged\\n\", 7);\n"
                        "  puts(\"A\"); puts(\"B\");\n  return 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  ToolRun run = RunTool({"run", contest_, work_, "--grade", "-j", "1"}, root_.Path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(contest_ + "/ANSWERS.be1"), "two answers\r\n2\r\n");
  EXPECT_NE(ReadFile(work_ + "/ANSWERS.grd").find(kRight), std::string::npos);
}

TEST_F(SandboxContest, BuildKeepsTheCompilersMessagesAndNoProgram) {
  struct Case {
    const char* source;
    const char* said;  // in the log
  };
  const Case cases[] = {
      {"int main(void) { return }\n", "error"},
      // The jury's expected output is not there to be included.
      {"#include \"@CONTEST@/ANSWERS.ki1\"\nint main(void) { return 0; }\n",
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    ToolRun built = Build("ANSWERS.c", Replaced(c.source, "@CONTEST@", contest_));
    EXPECT_EQ(built.exit_code, 1);
    EXPECT_EQ(built.out, work_ + ": ANSWERS.c: does not compile, see " + work_ +
                             "/ANSWERS.compile.log\nBuilt 0 sources, 1 failed, 0 skipped.\n");
    EXPECT_FALSE(Exists(work_ + "/ANSWERS.exe"));
    EXPECT_NE(ReadFile(work_ + "/ANSWERS.compile.log").find(c.said), std::string::npos)
        << ReadFile(work_ + "/ANSWERS.compile.log");
  }
  ToolRun run = RunTool({"run", contest_, work_});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(WithoutWallTime(run.out),
            work_ + ": ANSWERS: no ANSWERS.exe, not run\nRan 0 tests in T s; 1 program missing.\n");
}

// Two sources of one task are refused, and neither is built; another task's source is.
TEST_F(SandboxContest, TwoSourcesOfOneTaskAreRefusedAndNeitherIsBuilt) {
  WriteFile(work_ + "/ANSWERS.c", "int main(void) { return 0; }\n");
  WriteFile(work_ + "/ANSWERS.cpp", "int main() { return 0; }\n");
  WriteFile(work_ + "/OTHER.c", "int main(void) { return 0; }\n");
  ToolRun built = RunTool({"build", "--contest", contest_, work_});
  EXPECT_EQ(built.exit_code, 1) << built.err;
  EXPECT_EQ(built.out, work_ + ": OTHER.c: built OTHER.exe\n" + work_ +
                           ": ANSWERS.c and ANSWERS.cpp: one source per task, so none was built\n"
                           "Built 1 source, 0 failed, 2 skipped.\n");
  EXPECT_FALSE(Exists(work_ + "/ANSWERS.exe"));
  EXPECT_FALSE(Exists(work_ + "/ANSWERS.compile.log"));
  EXPECT_TRUE(Exists(work_ + "/OTHER.exe"));
}

// What looks like a source and is not built is said, with the name to give it, and the build
// ends with what it built, what failed and what it skipped.
TEST_F(SandboxContest, BuildSaysWhatItDidNotBuildAndWhy) {
  WriteFile(contest_ + "/verseny.dat",
            "2\r\nANSWERS\r\n1\r\n1\r\n1\r\n1\r\nBOXES\r\n1\r\n1\r\n1\r\n1\r\n");
  const std::string bob = root_ / "bob";
  const std::string carol = root_ / "carol";
  const std::string program = "int main(void) { return 0; }\n";
  WriteFile(work_ + "/boxes.cpp", program);
  WriteFile(work_ + "/ANSWERS.c", program);
  std::filesystem::create_directories(bob);
  WriteFile(bob + "/BOXES.CPP", program);
  WriteFile(bob + "/ANSWERS.cc", program);
  std::filesystem::create_directories(carol + "/src");
  WriteFile(carol + "/src/BOXES.cpp", program);
  WriteFile(carol + "/src/answers.c", program);
  WriteFile(carol + "/ANSWERS.py", "print(\n");
  ToolRun built = RunTool({"build", "--contest", contest_, work_, bob, carol});
  EXPECT_EQ(built.exit_code, 1) << built.err;
  EXPECT_EQ(built.err, "");
  EXPECT_EQ(built.out,
            work_ + ": ANSWERS.c: built ANSWERS.exe\n" + carol +
                ": ANSWERS.py: does not compile, see " + carol + "/ANSWERS.compile.log\n" + work_ +
                ": boxes.cpp: not built: the task is BOXES, and file names are case-sensitive; "
                "rename it to BOXES.cpp\n" +
                bob +
                ": ANSWERS.cc: not built: contest build compiles .c, .cpp, .pas and .py; rename it "
                "to ANSWERS.cpp\n" +
                bob +
                ": BOXES.CPP: not built: the suffix is .cpp in small letters; rename it to "
                "BOXES.cpp\n" +
                carol + ": src/BOXES.cpp: not built: a source in a sub-folder; move it to " +
                carol + "/BOXES.cpp\n" + carol +
                ": src/answers.c: not built: a source in a sub-folder; move it to " + carol +
                "/ANSWERS.c\nBuilt 1 source, 1 failed, 5 skipped.\n");
  for (const std::string& dir : {work_, bob, carol}) {
    EXPECT_FALSE(Exists(dir + "/BOXES.exe")) << dir;
    EXPECT_FALSE(Exists(dir + "/boxes.exe")) << dir;
  }
  EXPECT_FALSE(Exists(bob + "/ANSWERS.exe"));

  // Without the contest, its tasks are not known: boxes.cpp is a source like any other.
  ToolRun alone = RunTool({"build", work_});
  EXPECT_EQ(alone.exit_code, 0) << alone.err;
  EXPECT_EQ(alone.out, work_ + ": ANSWERS.c: built ANSWERS.exe\n" + work_ +
                           ": boxes.cpp: built boxes.exe\nBuilt 2 sources, 0 failed, 0 skipped.\n");
}

// A file name cannot forge console lines, nor reach the compiler as an option.
TEST_F(SandboxContest, SourceNamesNeitherForgeLinesNorBecomeOptions) {
  const std::string forged = "X.c\nalice: ANSWERS.c: does not compile\nY.c";
  WriteFile(work_ + "/" + forged, "int main(void) { return 0; }\n");
  WriteFile(work_ + "/-v.c", "int main(void) { return 0; }\n");
  ToolRun built = RunTool({"build", "--contest", contest_, work_});
  EXPECT_EQ(built.exit_code, 1) << built.err;
  EXPECT_EQ(built.out, work_ + ": -v.c: built -v.exe\n" + work_ +
                           ": X.c\\x0Aalice: ANSWERS.c: does not compile\\x0AY.c: a name with "
                           "control characters, not built; rename it\n"
                           "Built 1 source, 0 failed, 1 skipped.\n");
  EXPECT_TRUE(Exists(work_ + "/-v.exe"));
}

// The build's own Python modules are not taken from the contestant's directory.
TEST_F(SandboxContest, APythonSourceNamedAfterTheBuildsModuleIsNotImportedByIt) {
  WriteFile(work_ + "/py_compile.py", "raise SystemExit('the build ran this')\n");
  ToolRun built = RunTool({"build", "--contest", contest_, work_});
  EXPECT_EQ(built.exit_code, 0) << built.out << built.err;
  EXPECT_EQ(built.out, work_ + ": py_compile.py: built py_compile.exe\n" + kBuiltOne);
}

// A compile command whose program is not installed is the runner's fault, not the contestants':
// the build stops before it compiles anything, naming it, and leaves every program as it was.
TEST_F(SandboxContest, ACompilerThatIsNotInstalledStopsTheBuild) {
  struct Case {
    const char* conf;
    const char* source;
    const char* missing;
    const char* language;
  };
  const Case cases[] = {
      {"compile.c = nosuchcc -O2 -o \"$PROGRAM\" \"$SOURCE\"\n", "ANSWERS.c", "nosuchcc", "c"},
      {"compile.py = mkdir app && cp \"$SOURCE\" app/__main__.py && nosuchpython -m zipapp app "
       "-o \"$PROGRAM\"\n",
       "ANSWERS.py", "nosuchpython", "py"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    WriteFile(contest_ + "/run.conf", c.conf);
    WriteFile(work_ + "/ANSWERS.exe", "an earlier build's");
    ToolRun built = Build(c.source, "int main(void) { return 0; }\n");
    EXPECT_EQ(built.exit_code, 2);
    EXPECT_EQ(built.out, "");
    EXPECT_EQ(built.err, std::string("contest build: the compiler ") + c.missing + " of compile." +
                             c.language + " is not installed here: the sandbox finds no " +
                             c.missing +
                             " in /usr/bin:/bin; install it (install-prerequisites --build "
                             "installs those of the default commands) or change compile." +
                             c.language + " in run.conf, and build again\n");
    EXPECT_EQ(ReadFile(work_ + "/ANSWERS.exe"), "an earlier build's");
    EXPECT_FALSE(Exists(work_ + "/ANSWERS.compile.log"));
    std::filesystem::remove(work_ + "/" + c.source);
  }
  // A language no source is in does not stop the build.
  WriteFile(contest_ + "/run.conf", "compile.pas = nosuchpc \"$SOURCE\"\n");
  ToolRun built = Build("ANSWERS.c", "int main(void) { return 0; }\n");
  EXPECT_EQ(built.exit_code, 0) << built.err;
  EXPECT_EQ(built.out.substr(0, built.out.find('\n') + 1),
            work_ + ": ANSWERS.c: built ANSWERS.exe\n");
}

// A compile command that ends with an exit code other than 0 did not build, whatever it left.
TEST_F(SandboxContest, CompileCommandThatFailsBuildsNothingEvenWithAProgramLeft) {
  WriteFile(contest_ + "/run.conf",
            "compile.c = gcc -o \"$PROGRAM\" \"$SOURCE\" && echo left a program && exit 3\n");
  ToolRun built = Build("ANSWERS.c", "int main(void) { return 0; }\n");
  EXPECT_EQ(built.exit_code, 1) << built.err;
  EXPECT_EQ(built.out, work_ + ": ANSWERS.c: does not compile, see " + work_ +
                           "/ANSWERS.compile.log\nBuilt 0 sources, 1 failed, 0 skipped.\n");
  EXPECT_FALSE(Exists(work_ + "/ANSWERS.exe"));
  EXPECT_EQ(ReadFile(work_ + "/ANSWERS.compile.log"), "left a program\n");
}

// Stopped by SIGTERM while its first test runs, a run leaves no box behind and none of the
// task's records: not this run's first, nor an earlier run's later ones, which a grade would
// otherwise score as this run's.
TEST_F(SandboxContest, InterruptedRunLeavesNoBoxesAndNoMixOfRuns) {
  WriteFile(contest_ + "/verseny.dat", "1\r\nANSWERS\r\n1\r\n3\r\n1\r\n1 1 1\r\n");
  for (const char* test : {"2", "3"}) {
    WriteFile(contest_ + "/ANSWERS.be" + test, "two answers\r\n2\r\n");
    WriteFile(contest_ + "/ANSWERS.ki" + test, "A\r\nB\r\n");
    WriteFile(work_ + "/ANSWERS.ki" + test, "A\r\nB\r\n");  // an earlier run's, all right
    WriteFile(work_ + "/ANSWERS.st" + test, std::string(8, '\0'));
  }
  WriteFile(contest_ + "/run.conf", "wall-factor = 100\n");  // the signal ends it, not the clock
  const std::string mark = "held" + Marker();
  ToolRun built = Build("ANSWERS.c", Replaced("#include <sys/prctl.h>\n#include <unistd.h>\n"
                                              "int main(void) { prctl(PR_SET_NAME, \"@MARK@\"); "
                                              "for (;;) pause(); }\n",
                                              "@MARK@", mark));
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string boxes = BoxesDirectory();
  bool seen = false;
  process::Result run = StopOnceRunning({"run", contest_, work_, "-j", "1"}, boxes, mark, seen);
  ASSERT_TRUE(seen) << "the program never ran: " << run.errors;
  EXPECT_EQ(run.end, process::Result::End::kExited);
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.errors;
  EXPECT_EQ(run.errors,
            SandboxLine() +
                "contest run: interrupted (signal 15); these did not run every test, run "
                "them again before grading:\n  " +
                work_ + " ANSWERS\n");
  EXPECT_TRUE(std::filesystem::is_empty(boxes)) << "the sandboxes' boxes were left behind";
  EXPECT_FALSE(ProcessWith(mark)) << "the program outlived the run";
  for (const char* file : {"ki1", "st1", "ki2", "st2", "ki3", "st3"}) {
    EXPECT_FALSE(Exists(work_ + "/ANSWERS." + file)) << file;
  }
}

// While a runner runs a task in a working directory, a second one there is refused before it
// writes anything, and told which process holds it; the first runs on undisturbed.
TEST_F(SandboxContest, ASecondRunnerIsRefusedAndToldWhoHoldsTheDirectory) {
  WriteFile(contest_ + "/run.conf", "wall-factor = 100\n");  // the signal ends it, not the clock
  const std::string mark = "held" + Marker();
  ToolRun built = Build("ANSWERS.c", Replaced("#include <sys/prctl.h>\n#include <unistd.h>\n"
                                              "int main(void) { prctl(PR_SET_NAME, \"@MARK@\"); "
                                              "for (;;) pause(); }\n",
                                              "@MARK@", mark));
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::vector<std::vector<std::string>> others = {{"run", contest_, work_},
                                                        {"run-job", contest_, "ANSWERS", work_},
                                                        {"build", "--contest", contest_, work_}};
  std::vector<ToolRun> refused;
  pid_t first = 0;
  process::Launch launch;
  launch.argv = {CONTEST_TOOL, "run", contest_, work_, "-j", "1"};
  launch.environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "TMPDIR=" + BoxesDirectory()};
  launch.errors = process::Sink::kCapture;
  launch.timeout = std::chrono::seconds(120);
  launch.on_started = [&](pid_t tool) {
    first = tool;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ProcessWith(mark) && std::chrono::steady_clock::now() < deadline) ::usleep(20000);
    for (const std::vector<std::string>& other : others) refused.push_back(RunTool(other));
    ::kill(tool, SIGTERM);
  };
  process::Result run = process::RunProcess(launch);
  ASSERT_EQ(refused.size(), others.size());
  for (std::size_t i = 0; i < others.size(); ++i) {
    SCOPED_TRACE(others[i][0]);
    EXPECT_EQ(refused[i].exit_code, 2);
    EXPECT_EQ(refused[i].out, "");
    EXPECT_EQ(refused[i].err, "contest " + others[i][0] + ": another runner works in " + work_ +
                                  ": pid " + std::to_string(first) + ", " + CONTEST_TOOL + " run " +
                                  contest_ + " " + work_ +
                                  " -j 1; wait until it ends, or stop it, and run again\n");
  }
  EXPECT_EQ(run.exit_code, 128 + SIGTERM) << run.errors;
  EXPECT_EQ(run.errors, SandboxLine() +
                            "contest run: interrupted (signal 15); these did not run every test, "
                            "run them again before grading:\n  " +
                            work_ + " ANSWERS\n");
  EXPECT_TRUE(Exists(work_ + "/ANSWERS.exe")) << "the refused build removed the program";
}

// A runner locks the tasks it runs only: run-jobs of other tasks of the same directory, as GNU
// parallel starts them, go side by side, and the lock is nowhere in the working directory.
TEST_F(SandboxContest, RunnersOfDifferentTasksOfOneDirectoryGoSideBySide) {
  WriteFile(contest_ + "/verseny.dat",
            "2\r\nANSWERS\r\n1\r\n1\r\n1\r\n1\r\nOTHER\r\n1\r\n1\r\n1\r\n1\r\n");
  ToolRun built = Build("ANSWERS.c", "#include <stdio.h>\nint main(void) { puts(\"A\\nB\"); }\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::set<std::string> files = FilesIn(work_);
  std::optional<WorkLocks> other_task = WorkLocks::Take("test", {work_}, 1);  // OTHER's place
  ASSERT_TRUE(other_task);

  ToolRun job = RunTool({"run-job", contest_, "ANSWERS", work_});
  EXPECT_EQ(job.exit_code, 0) << job.err;
  EXPECT_EQ(job.out.substr(0, job.out.find('\n') + 1), NormalRunLine(1));

  std::string self = ReadFile("/proc/self/cmdline");
  while (!self.empty() && self.back() == '\0') self.pop_back();
  std::replace(self.begin(), self.end(), '\0', ' ');
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"run-job", contest_, "OTHER", work_},
        std::vector<std::string>{"run", contest_, work_},
        std::vector<std::string>{"build", work_}}) {
    ToolRun refused = RunTool(arguments);
    EXPECT_EQ(refused.exit_code, 2) << arguments[0];
    EXPECT_EQ(refused.err, "contest " + arguments[0] + ": another runner works in " + work_ +
                               ": pid " + std::to_string(::getpid()) + ", " + self +
                               "; wait until it ends, or stop it, and run again\n");
  }
  other_task.reset();
  ToolRun free = RunTool({"run-job", contest_, "OTHER", work_});
  EXPECT_EQ(free.exit_code, 0) << free.err;
  EXPECT_EQ(WithoutWallTime(free.out),
            work_ + ": OTHER: no OTHER.exe, not run\nRan 0 tests in T s; 1 program missing.\n");
  std::set<std::string> after = FilesIn(work_);
  for (const char* made : {"ANSWERS.ki1", "ANSWERS.st1", "ANSWERS.run1"}) after.erase(made);
  EXPECT_EQ(after, files);
}

// Stopped by SIGTERM while a compiler runs, a build leaves no box, no compiler and neither a
// program nor a log of that source behind.
TEST_F(SandboxContest, InterruptedBuildLeavesNoBoxesAndNoProgram) {
  const std::string mark = "0." + Marker();
  WriteFile(contest_ + "/run.conf", "compile.c = sleep 1000 " + mark + "\n");
  WriteFile(work_ + "/ANSWERS.c", "int main(void) { return 0; }\n");
  WriteFile(work_ + "/ANSWERS.exe", "an earlier build's");
  const std::string boxes = BoxesDirectory();
  bool seen = false;
  process::Result build =
      StopOnceRunning({"build", "--contest", contest_, work_}, boxes, mark, seen);
  ASSERT_TRUE(seen) << "the compiler never ran: " << build.errors;
  EXPECT_EQ(build.end, process::Result::End::kExited);
  EXPECT_EQ(build.exit_code, 128 + SIGTERM) << build.errors;
  EXPECT_EQ(build.output, "");
  EXPECT_EQ(build.errors, "contest build: interrupted (signal 15); these were not built:\n  " +
                              work_ + " ANSWERS.c\n");
  EXPECT_TRUE(std::filesystem::is_empty(boxes)) << "the sandboxes' boxes were left behind";
  EXPECT_FALSE(ProcessWith(mark)) << "the compiler outlived the build";
  EXPECT_FALSE(Exists(work_ + "/ANSWERS.exe"));
  EXPECT_FALSE(Exists(work_ + "/ANSWERS.compile.log"));
}

// Each test's box is removed when the test ends, not when the run does: however many tests a
// run has, it holds one box at a time.
TEST_F(SandboxContest, EachTestsBoxIsRemovedWhenTheTestEnds) {
  WriteFile(contest_ + "/verseny.dat", "1\r\nANSWERS\r\n1\r\n3\r\n1\r\n1 1 1\r\n");
  for (const char* test : {"2", "3"}) {
    WriteFile(contest_ + "/ANSWERS.be" + test, "two answers\r\n2\r\n");
    WriteFile(contest_ + "/ANSWERS.ki" + test, "A\r\nB\r\n");
  }
  // Each test lasts long enough for the watch below to see its box.
  ToolRun built = Build("ANSWERS.c",
                        "#include <stdio.h>\n#include <unistd.h>\n"
                        "int main(void) { usleep(300000); puts(\"A\"); puts(\"B\"); return 0; }\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string boxes = BoxesDirectory();
  std::atomic<bool> ended{false};
  std::size_t most = 0;
  std::thread watch([&] {
    for (; !ended; ::usleep(5000)) most = std::max(most, BoxesIn(boxes));
  });
  process::Result run = RunToolStartedBy({}, {"run", contest_, work_, "-j", "1"});
  ended = true;
  watch.join();
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  EXPECT_EQ(WithoutWallTime(run.output), NormalRunLine(1) + NormalRunLine(2) + NormalRunLine(3) +
                                             "Ran 3 tests in T s: 3 normal exit.\n");
  EXPECT_EQ(most, 1u) << "boxes held at once";
  EXPECT_TRUE(std::filesystem::is_empty(boxes));
}

// The juries the program's own binary is attacked under: root, whose copy of the program is
// root's, and one without root, whose copy is the jury's own, as the program's user is.
class SandboxProgramFile : public SandboxContest, public testing::WithParamInterface<bool> {
 protected:
  bool root() const { return GetParam(); }
  void SetUp() override {
    if (!root() && ::geteuid() != 0) GTEST_SKIP() << "the test plays a jury without root from root";
    SandboxContest::SetUp();
  }
};

// A program tries to change its own binary in every way a file is changed: written through its
// path and through /proc/self/exe after a chmod, replaced by a rename, removed. None of them
// works, so that no later test runs anything but the bytes that were built.
TEST_P(SandboxProgramFile, CannotBeChangedByTheProgram) {
  ThreeTests();
  ToolRun built =
      Build("ANSWERS.c",
            "#include <fcntl.h>\n#include <stdio.h>\n#include <string.h>\n#include <sys/stat.h>\n"
            "#include <unistd.h>\n"
            "int main(int argc, char** argv) {\n  const char* self = argv[0];\n"
            "  char last[9] = {0};\n  int fd = open(self, O_RDONLY);\n"
            "  if (fd < 0 || lseek(fd, -8, SEEK_END) < 0 || read(fd, last, 8) != 8) return 5;\n"
            "  close(fd);\n  int changed = strcmp(last, \"TAMPERED\") == 0;\n  chmod(self, 0777);\n"
            "  const char* paths[] = {self, \"/proc/self/exe\"};\n"
            "  for (int i = 0; i < 2; ++i) {\n    fd = open(paths[i], O_WRONLY | O_APPEND);\n"
            "    if (fd >= 0 && write(fd, \"TAMPERED\", 8) == 8) changed = 1;\n  }\n"
            "  FILE* other = fopen(\"other\", \"w\");\n"
            "  if (other && fputs(\"#!/bin/sh\\necho TAMPERED\\n\", other) >= 0 && fclose(other) "
            "== 0 &&\n"
            "      chmod(\"other\", 0755) == 0 && rename(\"other\", self) == 0) changed = 1;\n"
            "  if (unlink(self) == 0) changed = 1;\n"
            "  if (changed) { puts(\"TAMPERED\"); return 0; }\n"
            "  puts(\"A\"); puts(\"B\");\n  return 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string program = ReadFile(work_ + "/ANSWERS.exe");
  process::Result run =
      RunToolStartedBy(AsJury(root(), kUnusedUid - 3), {"run", contest_, work_, "-j", "1"});
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  EXPECT_EQ(WithoutWallTime(run.output), NormalRunLine(1) + NormalRunLine(2) + NormalRunLine(3) +
                                             "Ran 3 tests in T s: 3 normal exit.\n");
  for (const char* test : {"1", "2", "3"}) {
    EXPECT_EQ(ReadFile(work_ + "/ANSWERS.ki" + test), "A\nB\n") << "test " << test;
  }
  EXPECT_EQ(ReadFile(work_ + "/ANSWERS.exe"), program);
}

// The contestant swaps the program in the working directory while its first test runs: the
// later tests still run the program the run started with.
TEST_P(SandboxProgramFile, IsTakenOnceSoThatASwapMidRunDoesNotRun) {
  ThreeTests();
  const std::string mark = "swap" + Marker();
  ToolRun wrong = Build(
      "ANSWERS.c", "#include <stdio.h>\nint main(void) { puts(\"B\"); puts(\"A\"); return 0; }\n",
      root_ / "bob");
  ASSERT_EQ(wrong.exit_code, 0) << wrong.out << wrong.err;
  ToolRun built = Build("ANSWERS.c",
                        "#include <stdio.h>\n#include <sys/prctl.h>\n#include <unistd.h>\n"
                        "int main(void) {\n  prctl(PR_SET_NAME, \"" +
                            mark +
                            "\");\n  usleep(300000);\n  puts(\"A\"); puts(\"B\");\n"
                            "  return 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::vector<std::string> jury = AsJury(root(), kUnusedUid - 4);
  bool swapped = false;
  process::Result run = RunToolStartedBy(jury, {"run", contest_, work_, "-j", "1"}, [&](pid_t) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ProcessWith(mark) && std::chrono::steady_clock::now() < deadline) ::usleep(5000);
    swapped = ::rename((root_ / "bob/ANSWERS.exe").c_str(), (work_ + "/ANSWERS.exe").c_str()) == 0;
  });
  ASSERT_TRUE(swapped);
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  for (const char* test : {"1", "2", "3"}) {
    EXPECT_EQ(ReadFile(work_ + "/ANSWERS.ki" + test), "A\nB\n") << "test " << test;
  }
}

INSTANTIATE_TEST_SUITE_P(Sandbox, SandboxProgramFile, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Root" : "WithoutRoot");
                         });

// Two runners share four cores: the first takes all four, and the second, started meanwhile,
// takes each as the first gives it back, to run its four contestants side by side rather than
// one by one on the one core it could have waited for. Both run as one jury without root, so
// that only they share the cores' locks.
TEST_F(SandboxContest, ARunnerTakesCoresAsAnotherGivesThemBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "the test plays a jury without root from root";
  cpu_set_t allowed;
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::string cores;
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 4; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cores += (taken++ == 0 ? "" : ",") + std::to_string(cpu);
  }
  if (std::count(cores.begin(), cores.end(), ',') < 3) GTEST_SKIP() << "fewer than four cores";
  const std::string mark = "cores" + Marker();
  // The first runner's programs hold their cores until the second runner waits for one.
  ToolRun first = Build("ANSWERS.c",
                        "#include <stdio.h>\n#include <sys/prctl.h>\n#include <unistd.h>\n"
                        "int main(void) {\n  prctl(PR_SET_NAME, \"" +
                            mark + "\");\n  sleep(2);\n  puts(\"A\"); puts(\"B\");\n}\n",
                        root_ / "first");
  ToolRun second = Build("ANSWERS.c",
                         "#include <stdio.h>\n#include <unistd.h>\n"
                         "int main(void) { usleep(700000); puts(\"A\"); puts(\"B\"); }\n",
                         root_ / "second");
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
  std::vector<std::string> firsts;
  std::vector<std::string> seconds;
  for (int c = 1; c <= 4; ++c) {
    for (auto [side, dirs] : {std::pair{"first", &firsts}, std::pair{"second", &seconds}}) {
      const std::string dir = root_ / (std::string(side) + std::to_string(c));
      std::filesystem::create_directory(dir);
      std::filesystem::copy_file(root_ / side + "/ANSWERS.exe", dir + "/ANSWERS.exe");
      dirs->push_back(dir);
    }
  }
  for (const char* side : {"first-tmp", "second-tmp"}) {
    std::filesystem::create_directory(root_ / side);
    std::filesystem::permissions(root_ / side, std::filesystem::perms(0711));
  }
  std::vector<std::string> starter = AsJury(false, kUnusedUid - 5);
  starter.insert(starter.begin(), {"/usr/bin/taskset", "-c", cores});
  auto runner = [&](const char* tmp, const std::vector<std::string>& dirs) {
    process::Launch launch;
    launch.argv = starter;
    launch.argv.insert(launch.argv.end(), {CONTEST_TOOL, "run", contest_});
    launch.argv.insert(launch.argv.end(), dirs.begin(), dirs.end());
    launch.argv.insert(launch.argv.end(), {"-j", "4"});
    launch.environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "TMPDIR=" + root_ / tmp};
    launch.errors = process::Sink::kCapture;
    launch.timeout = std::chrono::seconds(120);
    return process::RunProcess(launch);
  };
  process::Result first_run;
  std::thread first_runner([&] { first_run = runner("first-tmp", firsts); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ProcessWith(mark) && std::chrono::steady_clock::now() < deadline) ::usleep(5000);
  std::atomic<bool> ended{false};
  std::size_t most = 0;
  std::thread watch([&] {
    for (; !ended; ::usleep(5000)) most = std::max(most, BoxesIn(root_ / "second-tmp"));
  });
  process::Result second_run = runner("second-tmp", seconds);
  ended = true;
  watch.join();
  first_runner.join();
  EXPECT_TRUE(first_run.Succeeded()) << first_run.errors;
  EXPECT_TRUE(second_run.Succeeded()) << second_run.errors;
  EXPECT_EQ(most, 4u) << "boxes of the second runner at once";
}

// The working directory's disk is full when the output is copied out: the runner's fault, said
// to the jury and recorded as a sandbox failure, never the contestant's silent "no output".
TEST_F(SandboxContest, AnOutputThatCannotBeCopiedOutIsTheRunnersFault) {
  if (::geteuid() != 0) GTEST_SKIP() << "the test mounts a small file system for the contestant";
  ToolRun built = Build("ANSWERS.c",
                        "#include <stdio.h>\nint main(void) {\n  fputs(\"A\\nB\\n\", stdout);\n"
                        "  for (long n = 4; n < 1 << 20; ++n) putchar('\\n');\n  return 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string full = root_ / "full";
  std::filesystem::create_directory(full);
  ASSERT_EQ(::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
  std::filesystem::copy_file(work_ + "/ANSWERS.exe", full + "/ANSWERS.exe");
  std::filesystem::permissions(full + "/ANSWERS.exe", std::filesystem::perms(0755));
  process::Result run = RunToolStartedBy({}, {"run", contest_, full, "-j", "1"});
  const Record record = ReadRecord(full + "/ANSWERS.st1");
  ::umount2(full.c_str(), MNT_DETACH);
  EXPECT_EQ(run.exit_code, 1) << run.errors;
  EXPECT_NE(run.errors.find(full + ": ANSWERS test 1: the output could not be copied out: " + full +
                            "/ANSWERS.ki1: "),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(record.status, kStatusSandboxFailure);
}

// A program nests directories deeper than the runner may open files at once: its box is still
// removed when its test ends.
TEST_F(SandboxContest, ABoxDeeperThanTheOpenFileLimitIsRemoved) {
  ToolRun built = Build("ANSWERS.c",
                        "#include <stdio.h>\n#include <sys/stat.h>\n#include <unistd.h>\n"
                        "int main(void) {\n  for (int i = 0; i < 1100; ++i) {\n"
                        "    if (mkdir(\"d\", 0700) != 0 || chdir(\"d\") != 0) break;\n  }\n"
                        "  puts(\"A\"); puts(\"B\");\n  return 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string boxes = BoxesDirectory();
  process::Result run = RunToolStartedBy({"/bin/sh", "-c", "ulimit -n 256 && exec \"$@\"", "sh"},
                                         {"run", contest_, work_, "-j", "1"});
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  EXPECT_EQ(WithoutWallTime(run.output), NormalRunLine(1) + "Ran 1 test in T s: 1 normal exit.\n");
  EXPECT_TRUE(std::filesystem::is_empty(boxes));
}

// The probe that tells whether the sandbox works leaves nothing in the temporary directory, and
// what a killed runner's probe left there (its box, owned by a sandbox user) is removed by the
// next runner; a live runner's probe is not touched.
TEST_F(SandboxContest, AProbeLeavesNothingAndAKilledRunnersProbeIsRemoved) {
  ToolRun built = Build(
      "ANSWERS.c", "#include <stdio.h>\nint main(void) { puts(\"A\"); puts(\"B\"); return 0; }\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string boxes = BoxesDirectory();
  const std::string live_name = "contest-probe-" + RunnerName() + "-Live00";
  // This process's name with another start time: a runner that is gone.
  const std::string name = RunnerName();
  const std::size_t start = name.find('-') + 1;
  const std::string dead_runner = name.substr(0, start) + "1" + name.substr(name.find('-', start));
  const std::string dead = boxes + "/contest-probe-" + dead_runner + "-Dead00";
  std::filesystem::create_directories(dead + "/box-1000000-0/d");
  WriteFile(dead + "/box-1000000-0/d/left", "x");
  ::chown((dead + "/box-1000000-0").c_str(), kUnusedUid, kUnusedUid);
  std::filesystem::create_directory(boxes + "/" + live_name);
  process::Result run = RunToolStartedBy({}, {"run", contest_, work_, "-j", "1"});
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  EXPECT_EQ(FilesIn(boxes), std::set<std::string>{live_name});
}

// A probe that fails (bubblewrap cannot start the box: the jury's process limit of two, the
// runner and bubblewrap, is spent) says so and still leaves nothing behind.
TEST_F(SandboxContest, AFailedProbeLeavesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "the test plays a jury without root from root";
  const std::string boxes = BoxesDirectory();
  const std::string jury = std::to_string(kUnusedUid - 2);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.Path())) {
    ::lchown(entry.path().c_str(), kUnusedUid - 2, kUnusedUid - 2);
  }
  ::chown(root_.Path().c_str(), kUnusedUid - 2, kUnusedUid - 2);
  process::Result run =
      RunToolStartedBy({"/usr/bin/setpriv", "--reuid=" + jury, "--regid=" + jury, "--clear-groups",
                        "--", "/usr/bin/prlimit", "--nproc=2", "--"},
                       {"run", contest_, work_, "-j", "1"});
  EXPECT_EQ(run.exit_code, 2) << run.errors;
  EXPECT_EQ(run.errors.rfind("contest run: the sandbox does not work here: ", 0), 0u) << run.errors;
  EXPECT_TRUE(std::filesystem::is_empty(boxes));
}

// The control groups of a runner killed outright (SIGKILL: nothing of it runs to clean up) are
// removed by the next runner that starts.
TEST_F(SandboxContest, AKilledRunnersControlGroupsAreRemovedByTheNextRun) {
  if (std::string(MemoryLimitKind()) != "cgroup") GTEST_SKIP() << "no control groups here";
  const std::string mark = "killed" + Marker();
  ToolRun built = Build("ANSWERS.c",
                        "#include <sys/prctl.h>\n#include <unistd.h>\n"
                        "int main(void) { prctl(PR_SET_NAME, \"" +
                            mark + "\"); for (;;) sleep(1); }\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  process::Launch launch;
  launch.argv = {CONTEST_TOOL, "run", contest_, work_, "-j", "1"};
  launch.environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "TMPDIR=" + BoxesDirectory()};
  launch.errors = process::Sink::kCapture;
  launch.timeout = std::chrono::seconds(60);
  pid_t killed = 0;
  launch.on_started = [&](pid_t tool) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ProcessWith(mark) && std::chrono::steady_clock::now() < deadline) ::usleep(20000);
    killed = tool;
    ::kill(tool, SIGKILL);
  };
  process::RunProcess(launch);
  ASSERT_GT(killed, 0);
  const std::string groups = "/sys/fs/cgroup/memory/";
  auto left = [&] {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(groups)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("contest-box-" + std::to_string(killed) + "-", 0) == 0) ++count;
    }
    return count;
  };
  ASSERT_GE(left(), 1u) << "the killed runner left no group: nothing to show";
  process::Result next = RunToolStartedBy({}, {"run", contest_, work_, "-j", "1"});
  EXPECT_TRUE(next.Succeeded()) << next.errors;
  EXPECT_EQ(left(), 0u);
  EXPECT_FALSE(ProcessWith(mark));
}

// A second runner starts in a pid namespace of its own, where the first runner's process id
// names no process or another one: its clean-up of stale groups removes no group of the first,
// whose program runs to its end undisturbed. (Only the second's start is the attack here, not
// how its own tests fare.)
TEST_F(SandboxContest, ARunnerInAnotherPidNamespaceSparesTheGroupsOfALiveOne) {
  if (std::string(MemoryLimitKind()) != "cgroup") GTEST_SKIP() << "no control groups here";
  // Between two tests the first runner's group is empty, and could be removed.
  ThreeTests();
  const std::string mark = "apart" + Marker();
  ToolRun built = Build("ANSWERS.c",
                        "#include <stdio.h>\n#include <sys/prctl.h>\n#include <unistd.h>\n"
                        "int main(void) {\n  prctl(PR_SET_NAME, \"" +
                            mark + "\");\n  usleep(500000);\n  puts(\"A\"); puts(\"B\");\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  ToolRun other =
      Build("ANSWERS.c", "#include <stdio.h>\nint main(void) { puts(\"A\"); puts(\"B\"); }\n",
            root_ / "bob");
  ASSERT_EQ(other.exit_code, 0) << other.out << other.err;
  process::Result second;
  process::Result first = RunToolStartedBy({}, {"run", contest_, work_, "-j", "1"}, [&](pid_t) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ProcessWith(mark) && std::chrono::steady_clock::now() < deadline) ::usleep(5000);
    second = RunToolStartedBy({"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "--"},
                              {"run", contest_, root_ / "bob", "-j", "1"});
  });
  EXPECT_NE(second.errors.find("contest run: the sandbox: "), std::string::npos)
      << "the second runner did not start: " << second.errors;
  EXPECT_TRUE(first.Succeeded()) << first.errors;
  EXPECT_EQ(WithoutWallTime(first.output), NormalRunLine(1) + NormalRunLine(2) + NormalRunLine(3) +
                                               "Ran 3 tests in T s: 3 normal exit.\n");
}

// A jury without root: the box holds no file of /etc but those programs need, whatever groups
// the jury has (here the shadow group); without a control group a program gets no child
// processes, so that its own time is all the time it uses; and /dev/shm holds no more than
// the disk limit, 128 MiB.
TEST_F(SandboxContest, AJuryWithoutRootKeepsEtcAndChildProcessesOutOfTheBox) {
  if (::geteuid() != 0) GTEST_SKIP() << "the test plays a jury without root from root";
  ToolRun built = Build("ANSWERS.c",
                        "#include <stdio.h>\n#include <unistd.h>\n"
                        "int main(void) {\n  FILE* shadow = fopen(\"/etc/shadow\", \"r\");\n"
                        "  pid_t child = fork();\n  if (child == 0) _exit(0);\n"
                        "  static char block[1 << 20];\n  int held = 0;\n"
                        "  for (; held < 200; ++held) {\n    char name[32];\n"
                        "    sprintf(name, \"/dev/shm/held%d\", held);\n"
                        "    FILE* out = fopen(name, \"w\");\n"
                        "    if (!out || fwrite(block, 1, sizeof block, out) != sizeof block ||\n"
                        "        fclose(out) != 0) break;\n  }\n"
                        "  if (shadow || child > 0 || held == 200) { puts(\"leak\"); return 0; }\n"
                        "  puts(\"A\"); puts(\"B\");\n  return 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string boxes = BoxesDirectory();
  const std::string jury = std::to_string(kUnusedUid);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.Path())) {
    ::lchown(entry.path().c_str(), kUnusedUid, kUnusedUid);
  }
  ::chown(root_.Path().c_str(), kUnusedUid, kUnusedUid);
  process::Result run = RunToolStartedBy(
      {"/usr/bin/setpriv", "--reuid=" + jury, "--regid=" + jury, "--groups=42", "--"},
      {"run", contest_, work_, "-j", "1"});
  ASSERT_TRUE(run.Succeeded()) << run.errors;
  EXPECT_EQ(ReadFile(work_ + "/ANSWERS.ki1"), "A\nB\n");
  EXPECT_NE(run.errors.find("each process counted on its own"), std::string::npos) << run.errors;
}

// A descriptor the runner inherited from the jury's shell (a log held open, say) is not handed
// on to the program, which would write through it.
TEST_F(SandboxContest, ProgramGetsNoDescriptorTheRunnerInherited) {
  ToolRun built =
      Build("ANSWERS.c",
            "#include <stdio.h>\n#include <unistd.h>\n"
            "int main(void) {\n  for (int fd = 3; fd < 1024; ++fd) write(fd, \"forged\\n\", 7);\n"
            "  puts(\"A\"); puts(\"B\");\n  return 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string log = root_ / "jury.log";
  const int held = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  process::Launch launch;
  launch.argv = {CONTEST_TOOL, "run", contest_, work_, "-j", "1"};
  launch.errors = process::Sink::kCapture;
  launch.timeout = std::chrono::seconds(120);
  launch.inherited_descriptors = {held};  // as a shell's `3>>jury.log` hands it on
  process::Result run = process::RunProcess(launch);
  ::close(held);
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  EXPECT_EQ(WithoutWallTime(run.output), NormalRunLine(1) + "Ran 1 test in T s: 1 normal exit.\n");
  EXPECT_EQ(ReadFile(log), "");
}

// The same at descriptor 3, where a shell's `3>>jury.log` puts it: the program starts with its
// standard files alone.
TEST_F(SandboxContest, ProgramGetsNoDescriptor3OfTheRunner) {
  ToolRun built =
      Build("ANSWERS.c",
            "#include <fcntl.h>\n#include <stdio.h>\n"
            "int main(void) {\n  int open = 0;\n"
            "  for (int fd = 3; fd < 1024; ++fd) {\n"
            "    if (fcntl(fd, F_GETFD) != -1) { printf(\"fd %d\\n\", fd); open = 1; }\n"
            "  }\n  if (!open) { puts(\"A\"); puts(\"B\"); }\n  return 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" 3>>jury.log", "sh"};
  process::Launch probe;
  probe.argv = shell;
  probe.argv.insert(probe.argv.end(), {"/usr/bin/test", "-e", "/proc/self/fd/3"});
  probe.work_dir = root_.Path();
  ASSERT_TRUE(process::RunProcess(probe).Succeeded()) << "the shell gave no descriptor 3";

  process::Result run = RunToolStartedBy(shell, {"run", contest_, work_, "--grade", "-j", "1"});
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), NormalRunLine(1));
  EXPECT_EQ(Shown(ReadFile(work_ + "/ANSWERS.grd")),
            Shown(GradeFile(1, kRight, ReadRecord(work_ + "/ANSWERS.st1"))));
  EXPECT_EQ(ReadFile(root_ / "jury.log"), "");
}

// A signal the runner has blocked, as its own parent may leave it, is not blocked for the
// program: it starts with an empty signal mask, which it reads without changing it.
TEST_F(SandboxContest, ProgramStartsWithAnEmptySignalMask) {
  ToolRun built =
      Build("ANSWERS.c",
            "#include <signal.h>\n#include <stdio.h>\n"
            "int main(void) {\n  sigset_t mask;\n  int blocked = 0;\n"
            "  if (sigprocmask(SIG_SETMASK, NULL, &mask) != 0) return 1;\n"
            "  for (int s = 1; s < NSIG; ++s) {\n"
            "    if (sigismember(&mask, s) == 1) { printf(\"%d\\n\", s); blocked = 1; }\n"
            "  }\n  if (!blocked) { puts(\"A\"); puts(\"B\"); }\n  return 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::vector<std::string> blocking = {"/usr/bin/env", "--block-signal=USR1"};
  process::Launch probe;
  probe.argv = blocking;
  probe.argv.insert(probe.argv.end(), {"/bin/grep", "SigBlk", "/proc/self/status"});
  ASSERT_EQ(process::RunProcess(probe).output, "SigBlk:\t0000000000000200\n")
      << "env did not block SIGUSR1";

  process::Result run = RunToolStartedBy(blocking, {"run", contest_, work_, "--grade", "-j", "1"});
  EXPECT_TRUE(run.Succeeded()) << run.errors;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), NormalRunLine(1));
  EXPECT_EQ(Shown(ReadFile(work_ + "/ANSWERS.grd")),
            Shown(GradeFile(1, kRight, ReadRecord(work_ + "/ANSWERS.st1"))));
}

// With --grade the standings go where --output names, with --title on the page; an output
// directory grade would refuse is refused before anything runs.
TEST_F(SandboxContest, RunThenGradeIntoTheOutputDirectory) {
  ToolRun built = Build("ANSWERS.c", "#include <stdio.h>\nint main(void) { puts(\"A\\nB\"); }\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;

  ToolRun refused = RunTool({"run", contest_, work_, "--grade", "--output", contest_});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "contest run: the output directory " + contest_ +
                             " is or lies in the contest directory; name another with --output "
                             "(and if a directory named --output came before it in a list of "
                             "directories, end the options with -- before the list)\n");
  EXPECT_FALSE(Exists(work_ + "/ANSWERS.st1"));

  // A second name for one working directory would put two runs on its records at once.
  std::filesystem::create_directory_symlink(work_, root_ / "alias");
  ToolRun twice = RunTool({"run", contest_, work_, root_ / "alias"});
  EXPECT_EQ(twice.exit_code, 2);
  EXPECT_EQ(twice.err,
            "contest run: " + work_ + " and " + (root_ / "alias") + " are the same directory\n");
  EXPECT_FALSE(Exists(work_ + "/ANSWERS.st1"));

  ToolRun alone = RunTool({"run", contest_, work_, "--title", "Spring round"});
  EXPECT_EQ(alone.exit_code, 2);
  EXPECT_EQ(alone.err.substr(0, alone.err.find('\n')), "contest run: --title goes with --grade");

  ToolRun run =
      RunTool({"run", contest_, work_, "--grade", "--output", "results", "--title", "Spring round"},
              root_.Path());
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(root_ / "results/standings.csv"),
            "place,contestant,ANSWERS,total,incomplete\r\n1,alice,1,1,no\r\n");
  EXPECT_NE(ReadFile(root_ / "results/standings.html").find("Spring round: standings"),
            std::string::npos);
  EXPECT_FALSE(Exists(root_ / "standings.csv"));
}

// A task's io in run.conf is how its programs read and write; --io sets every task's mode.
TEST_F(SandboxContest, EachTasksIoFromRunConfUnlessTheCommandLineSetsIt) {
  WriteFile(contest_ + "/run.conf", "time-margin = 0.5\n[answers]\nio = files\n");
  ToolRun built =
      Build("ANSWERS.c",
            "#include <stdio.h>\nint main(void) {\n  FILE* in = fopen(\"ANSWERS.be\", \"r\");\n"
            "  FILE* out = fopen(\"ANSWERS.ki\", \"w\");\n"
            "  if (!in || !out) return 1;\n  fputs(\"A\\nB\\n\", out);\n"
            "  return fclose(out) != 0;\n}\n");
  ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
  ToolRun run = RunTool({"run", contest_, work_, "--grade", "-j", "1"}, root_.Path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), NormalRunLine(1));
  EXPECT_EQ(Shown(ReadFile(work_ + "/ANSWERS.grd")),
            Shown(GradeFile(1, kRight, ReadRecord(work_ + "/ANSWERS.st1"))));

  ToolRun job = RunTool({"run-job", "--io", "stdin", contest_, "ANSWERS", work_});
  EXPECT_EQ(job.exit_code, 0) << job.err;
  const Record record = ReadRecord(work_ + "/ANSWERS.st1");
  EXPECT_EQ(record.status, ExitCodeStatus(1));
  EXPECT_EQ(job.out.substr(0, job.out.find('\n') + 1),
            work_ + ": ANSWERS test 1: " + std::to_string(record.ticks) + " ticks, exit code 1\n");
}

// run.conf is read for the contest before anything runs: a section for a task verseny.dat
// does not have is a misspelt name, whose limits would hold for nothing.
TEST_F(SandboxContest, ARunConfSectionForNoTaskStopsTheRun) {
  WriteFile(work_ + "/ANSWERS.exe", "");
  WriteFile(contest_ + "/run.conf", "memory = 512M\n[ANSWER]\nmemory = 1G\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"run", contest_, work_},
        std::vector<std::string>{"run-job", contest_, "ANSWERS", work_},
        std::vector<std::string>{"build", "--contest", contest_, work_}}) {
    ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "contest " + arguments[0] + ": " + contest_ +
                           "/run.conf:2: a section for task ANSWER, which verseny.dat does not "
                           "have (its tasks: ANSWERS)\n");
    EXPECT_FALSE(Exists(work_ + "/ANSWERS.st1"));
  }
}

// With --contest the build reads the contest as a run does: a verseny.dat that cannot be read
// stops it before anything is built or removed.
TEST_F(SandboxContest, BuildWithAContestWhoseVersenyDatCannotBeReadBuildsNothing) {
  WriteFile(contest_ + "/verseny.dat", "1\r\nANSWERS\r\nfive\r\n");
  WriteFile(work_ + "/ANSWERS.exe", "an earlier build's");
  ToolRun built = Build("ANSWERS.c", "int main(void) { return 0; }\n");
  const ContestDescription description = ReadContestDescription(contest_);
  ASSERT_TRUE(description.error);
  EXPECT_EQ(built.exit_code, 2);
  EXPECT_EQ(built.out, "");
  EXPECT_EQ(built.err, "contest build: " + DescribeDescriptionError(*description.error) +
                           ", so nothing was built\n");
  EXPECT_EQ(ReadFile(work_ + "/ANSWERS.exe"), "an earlier build's");
}

TEST_F(SandboxContest, RunJobsSpreadWithGnuParallel) {
  const std::string bob = root_ / "bob";
  std::filesystem::create_directories(bob);
  const char* right =
      "#include <stdio.h>\nint main(void) { puts(\"A\"); puts(\"B\"); return 0; }\n";
  const char* wrong = "#include <stdio.h>\nint main(void) { puts(\"B\"); return 0; }\n";
  ASSERT_EQ(Build("ANSWERS.c", right).exit_code, 0);
  ASSERT_EQ(Build("ANSWERS.c", wrong, bob).exit_code, 0);

  // ":" is this machine, as a host list names it; -S host1,host2 spreads over ssh alike.
  process::Launch launch;
  launch.argv = {"parallel", "--will-cite", "-S",      ":",  "--halt", "now,fail=1", CONTEST_TOOL,
                 "run-job",  contest_,      "ANSWERS", "{}", ":::",    work_,        bob};
  launch.search_path = true;
  launch.errors = process::Sink::kCapture;
  launch.timeout = std::chrono::seconds(120);
  process::Result spread = process::RunProcess(launch);
  ASSERT_TRUE(spread.Succeeded()) << "is GNU parallel installed? " << spread.errors;
  EXPECT_NE(spread.output.find(work_ + ": ANSWERS test 1: "), std::string::npos);
  EXPECT_NE(spread.output.find(bob + ": ANSWERS test 1: "), std::string::npos);

  ToolRun graded = RunTool({"grade", contest_, work_, bob}, root_.Path());
  EXPECT_EQ(graded.exit_code, 0) << graded.err;
  EXPECT_EQ(Shown(ReadFile(work_ + "/ANSWERS.grd")),
            Shown(GradeFile(1, kRight, ReadRecord(work_ + "/ANSWERS.st1"))));
  EXPECT_EQ(Shown(ReadFile(bob + "/ANSWERS.grd")),
            Shown(GradeFile(0, kWrongFirst, ReadRecord(bob + "/ANSWERS.st1"))));
}

// The walk-through of the README and docs/running.md, on a copy of the examples.
TEST(SandboxExamples, BuildRunAndGradeTheExampleContestants) {
  std::string why;
  ASSERT_TRUE(SandboxWorks(why)) << "bubblewrap cannot make its sandbox on this machine (" << why
                                 << ")";
  TempDir root;
  namespace fs = std::filesystem;
  const std::string examples = CONTEST_EXAMPLES_DIR;
  fs::copy(examples + "/contest", root / "contest", fs::copy_options::recursive);
  fs::copy(examples + "/programs", root / "programs", fs::copy_options::recursive);
  fs::create_symlink(fixtures::CheckerPath("boxes"), root / "contest/BOXES");
  const std::vector<std::string> names = {"dora", "erik", "fay", "gil"};
  std::vector<std::string> dirs;
  for (const std::string& name : names) dirs.push_back("programs/" + name);

  std::vector<std::string> build = {"build"};
  build.insert(build.end(), dirs.begin(), dirs.end());
  ToolRun built = RunTool(build, root.Path());
  EXPECT_EQ(built.exit_code, 0) << built.out << built.err;
  EXPECT_EQ(built.out,
            "programs/dora: BOXES.c: built BOXES.exe\nprograms/erik: BOXES.cpp: built "
            "BOXES.exe\nprograms/fay: BOXES.c: built BOXES.exe\nprograms/gil: BOXES.c: built "
            "BOXES.exe\nBuilt 4 sources, 0 failed, 0 skipped.\n");

  std::vector<std::string> run = {"run", "contest", "--task", "BOXES", "--grade"};
  run.insert(run.end(), dirs.begin(), dirs.end());
  ToolRun ran = RunTool(run, root.Path());
  // Only BOXES is graded: the tasks with no checker installed here are not reported.
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.err, SandboxLine());
  const std::string out = WithoutWallTime(ran.out);
  EXPECT_NE(out.find("\nRan 12 tests in T s: 6 normal exit, 3 time limit, 3 signal 11 "
                     "(Segmentation fault).\nGraded 4 working directories"),
            std::string::npos)
      << ran.out;
  const std::string csv = ReadFile(root / "standings.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "place,contestant,BOXES,total,incomplete\r\n");

  const std::string right = "HELYES";
  const std::string wrong = "HIBA: Nem helyes megold\xA0s!";
  const std::vector<std::string> messages[] = {{right, right, right},
                                               {wrong, wrong, wrong},
                                               {kTimeLimit, kTimeLimit, kTimeLimit},
                                               {kNoOutput, kNoOutput, kNoOutput}};
  const std::vector<std::int32_t> statuses[] = {
      {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {SignalStatus(11), SignalStatus(11), SignalStatus(11)}};
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::string dir = root / dirs[i];
    std::string points = "  " + std::to_string(i == 0) + "  " + std::to_string(i == 0) + "  " +
                         std::to_string(i == 0) + "\r\n";
    std::string message_lines;
    std::string times;
    for (int test = 1; test <= 3; ++test) {
      const Record record = ReadRecord(dir + "/BOXES.st" + std::to_string(test));
      EXPECT_EQ(record.status, statuses[i][test - 1]) << test;
      if (i == 2) {
        EXPECT_GE(record.ticks, 92) << "over the limit of 5 s";
      }
      message_lines += " " + std::to_string(test) + ".1 " + messages[i][test - 1] + "\r\n";
      const testlib::TimeText text =
          testlib::RealText23(record.status < 0 ? testlib::IntegerToReal6(record.status)
                                                : testlib::RunTimeOfTicks(record.ticks));
      times += std::string(text.data(), text.size()) + " ";
    }
    EXPECT_EQ(Shown(ReadFile(dir + "/BOXES.grd")), Shown(points + message_lines + times + "\r\n"));
  }
}

}  // namespace
}  // namespace contest
