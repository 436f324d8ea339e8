#include "tools/contest/runner/sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "tools/contest/files/decimal.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/files/lock_file.h"
#include "tools/contest/files/tree_removal.h"
#include "tools/contest/runner/box_disk.h"
#include "tools/contest/runner/box_group.h"
#include "tools/contest/runner/box_init.h"
#include "tools/contest/runner/syscall_filter.h"
#include "tools/process/process.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// Far above the ids of people and services: the sandboxes' users are kUserBase and the
// kUsers - 1 ids after it.
constexpr unsigned kUserBase = 1900000000;
constexpr unsigned kUsers = 4096;
constexpr const char* kUserLocks = "/run/contest-sandbox-users";

// Of /etc only what compilers and programs read: the dynamic loader's cache and configuration,
// the links of alternatives (cc, fpc), Free Pascal's configuration, the users' names and the
// time zone. A jury's other files there (shadow, keys, credentials) are not in the box,
// whatever groups a runner that is no root cannot drop.
constexpr const char* kEtcFiles[] = {"ld.so.cache",  "ld.so.conf",    "ld.so.conf.d",
                                     "alternatives", "fpc.cfg",       "passwd",
                                     "group",        "nsswitch.conf", "localtime"};

// Where the box's first process is seen inside the box: out of the program's writable /box.
constexpr const char* kBoxInitInside = "/.box-init";

// The box's first process: beside the tool in a build, in libexec/grading where installed.
const std::string& BoxInitPath() {
  static const std::string path = [] {
    std::error_code error;
    const fs::path tool = fs::read_symlink("/proc/self/exe", error).parent_path();
    for (const fs::path& candidate :
         {tool / kBoxInitName, tool / ".." / "libexec" / "grading" / kBoxInitName}) {
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
    }
    return std::string();
  }();
  return path;
}

// bubblewrap as the runner's PATH finds it, looked up once rather than at every test; empty
// when it is not there.
const std::string& BwrapPath() {
  static const std::string path = [] {
    const char* search = std::getenv("PATH");
    std::string_view dirs = search != nullptr ? search : "/usr/bin:/bin";
    while (!dirs.empty()) {
      const std::size_t colon = std::min(dirs.find(':'), dirs.size());
      const std::string dir(dirs.substr(0, colon));
      dirs.remove_prefix(std::min(colon + 1, dirs.size()));
      const std::string candidate = (dir.empty() ? "." : dir) + "/bwrap";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
  }();
  return path;
}

// The report of the box's first process, a line at most, once the box has ended.
std::string ReadReport(int fd) {
  char line[64];
  const ssize_t got = ::read(fd, line, sizeof line);
  return got > 0 ? std::string(line, static_cast<std::size_t>(got)) : std::string();
}

// Enough to tell why bubblewrap refused; more is read and dropped.
constexpr std::size_t kErrorsKept = 4096;

// The slot of the probe that tells whether the sandbox works, apart from every real slot.
constexpr int kProbeSlot = 1000000;
// The probe's directory in the temporary directory: contest-probe-RUNNER-XXXXXX.
constexpr const char* kProbePrefix = "contest-probe-";

// Whether control groups for a box can be made here; asked once.
bool BoxGroupsWork() {
  static const bool work = [] {
    std::string ignored;
    return BoxGroup::Make(kProbeSlot + 1, ignored) != nullptr;
  }();
  return work;
}

// The system's directories, read-only; on merged systems /bin and the like are links into
// /usr, and are made as links.
void AddSystemDirectories(const std::string& etc, std::vector<std::string>& arguments) {
  // One mount each: bubblewrap reads the mount table anew after every one.
  arguments.insert(arguments.end(), {"--ro-bind", "/usr", "/usr", "--ro-bind", etc, "/etc"});
  for (const char* dir : {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"}) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(dir, error);
    if (error || !fs::exists(status)) continue;
    if (fs::is_symlink(status)) {
      arguments.insert(arguments.end(), {"--symlink", fs::read_symlink(dir, error).string(), dir});
    } else if (fs::is_directory(status)) {
      arguments.insert(arguments.end(), {"--ro-bind", dir, dir});
    }
  }
}

// Sends SIGKILL to `target` (a process id) as `user`.
bool KillAs(unsigned user, const std::string& target) {
  process::Launch launch;
  launch.argv = {"/bin/sh", "-c", "kill -KILL " + target};
  launch.environment = std::vector<std::string>{};
  launch.output = process::Sink::kNull;
  launch.errors = process::Sink::kNull;
  launch.user = user;
  return process::RunProcess(launch).Succeeded();
}

// The program's process id from bubblewrap's {"child-pid": N}.
std::optional<long> ChildPid(const std::string& status) {
  constexpr std::string_view kKey = "\"child-pid\":";
  std::size_t at = status.find(kKey);
  if (at == std::string::npos) return std::nullopt;
  at += kKey.size();
  while (at < status.size() && status[at] == ' ') ++at;
  const std::string_view window = std::string_view(status).substr(at, 9);  // at most 9 digits
  const std::optional<std::uint64_t> pid =
      ParseDecimal(window.substr(0, window.find_first_not_of("0123456789")));
  if (!pid || *pid <= 1) return std::nullopt;
  return static_cast<long>(*pid);
}

// bubblewrap's command line for `run`: the box's first process starts the program under the
// filter and reports its end. The program is the
// namespace's first process: bubblewrap's own first process would reap the program without its
// CPU time reaching the wait for bubblewrap.
// The descriptors bubblewrap and the box's first process are handed.
struct BoxDescriptors {
  int status;  // bubblewrap's reports
  int filter;  // the compiled system call filter
  int end;     // the box's first process's report of how the program ended
};

std::vector<std::string> BwrapArguments(const SandboxRun& run, const std::string& etc,
                                        const BoxDescriptors& fds) {
  std::vector<std::string> arguments = {
      "bwrap", "--unshare-all", "--die-with-parent", "--new-session", "--as-pid-1", "--hostname",
      "box"};
  AddSystemDirectories(etc, arguments);
  arguments.insert(
      arguments.end(),
      {"--proc", "/proc", "--dev", "/dev", "--size", std::to_string(run.limits[Limit::kDisk]),
       "--tmpfs", "/dev/shm", "--bind", run.box, kBoxPath, "--chdir", kBoxPath, "--ro-bind",
       BoxInitPath(), kBoxInitInside, "--json-status-fd", std::to_string(fds.status)});
  if (!run.program.empty()) {
    // Over the box's own file of that name: neither written nor replaced from inside.
    arguments.insert(arguments.end(), {"--ro-bind", run.program, run.command.front()});
  }
  arguments.insert(arguments.end(), {"--", kBoxInitInside, std::to_string(fds.end),
                                     std::to_string(fds.filter), "--"});
  arguments.insert(arguments.end(), run.command.begin(), run.command.end());
  return arguments;
}

// bubblewrap started for `run` with its files and core, keeping `status_fd` and `filter_fd`
// open.
process::Launch BwrapLaunch(const SandboxRun& run, const std::string& etc,
                            const BoxDescriptors& fds) {
  process::Launch launch;
  launch.argv = BwrapArguments(run, etc, fds);
  launch.argv.front() = BwrapPath();
  launch.environment = run.environment;
  launch.input_file = run.input_file;
  launch.output = run.output_file.empty() ? process::Sink::kNull : process::Sink::kFile;
  launch.output_file = run.output_file;
  launch.errors = run.errors_to_output ? process::Sink::kSameAsOutput : process::Sink::kCapture;
  launch.capture_limit = kErrorsKept;
  launch.cpu = run.cpu;
  launch.inherited_descriptors = {fds.status, fds.filter, fds.end};
  return launch;
}

// What bubblewrap reports on its status descriptor, read as it comes.
class BwrapStatus {
 public:
  explicit BwrapStatus(int fd) : fd_(fd) { ::fcntl(fd_, F_SETFL, O_NONBLOCK); }

  void ReadAvailable() {
    char chunk[4096];
    for (ssize_t got; (got = ::read(fd_, chunk, sizeof chunk)) > 0;) {
      text_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // The program's process id, once bubblewrap has started it.
  std::optional<long> Program() const { return ChildPid(text_); }

 private:
  int fd_;
  std::string text_;
};

// The run as the slot's user, for a runner that is root. Killing bubblewrap would leave the
// namespace to die after this run has ended. Killing the namespace's first process, the
// program, kills every process in there, and bubblewrap waits for that before it exits. The
// kill is sent as the slot's user, so that it cannot reach anyone else's process.
void RunAsSlotUser(process::Launch& launch, unsigned user, BwrapStatus& status) {
  launch.user = user;
  launch.stop_at_timeout = [&status, user](pid_t group) {
    status.ReadAvailable();
    const std::optional<long> program = status.Program();
    if (!program || !KillAs(user, std::to_string(*program))) ::kill(-group, SIGKILL);
  };
}

// The launch held to every limit of the table: by the box's control group where the slot has
// one, else by each process's resource limits. The group's limits are set before the run.
bool HoldToLimits(const SandboxLimits& limits, BoxGroup* group, std::optional<int> cpu,
                  process::Launch& launch, std::string& why) {
  BoxGroupLimits grouped{.memory_bytes = 0, .processes = 0, .cpu = cpu};
  for (const LimitRow& row : LimitRows()) {
    const std::uint64_t value = limits[row.limit];
    if (row.hold == Hold::kBoxDisk) continue;  // the box itself, made by NewBox
    if (row.hold == Hold::kWallClock) {
      launch.timeout = std::chrono::milliseconds(static_cast<std::int64_t>(value));
    } else if (row.hold == Hold::kResource || group == nullptr) {
      launch.limits.push_back({row.resource.id, static_cast<rlim_t>(value)});
    } else if (row.limit == Limit::kMemory) {
      grouped.memory_bytes = value;
    } else if (row.limit == Limit::kProcesses) {
      grouped.processes = static_cast<int>(value);
    } else if (row.limit == Limit::kCpuTime) {
      // Every process of the box counts, whether or not anyone waits for it.
      const std::int64_t allowed = static_cast<std::int64_t>(value) * 1000000;
      launch.over_limit = [group, allowed] { return group->CpuMicroseconds() > allowed; };
    }
  }
  if (group == nullptr) return true;
  launch.cgroups = group->directories();
  return group->Arm(grouped, why);
}

// Stops the run, as over a limit, once the file at `path` has `cap` bytes: the program is the
// first process of its namespace, where the kernel's SIGXFSZ is ignored, so its writes fail
// there and it would otherwise spin on until the CPU limit.
void WatchOutput(const std::string& path, std::uint64_t cap, process::Launch& launch) {
  launch.over_limit = [path, cap, before = std::move(launch.over_limit)] {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) >= cap) {
      return true;
    }
    return before && before();
  };
}

// Why bubblewrap did not start the program: its own words, else its exit code.
std::string BwrapRefusal(const process::Result& result) {
  std::string words = result.errors;
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
  return words.empty() ? "bwrap exited with " + std::to_string(result.exit_code) : words;
}

// The program's end as the box's first process saw it.
void SetProgramEnd(const ProgramEnd& end, SandboxOutcome& outcome) {
  outcome.end = end.signalled ? SandboxOutcome::End::kSignalled : SandboxOutcome::End::kExited;
  (end.signalled ? outcome.signal : outcome.exit_code) = end.value;
}

// The program's end from bubblewrap's exit code, which passes on a signal that ended the
// program as 128 + its number: where the box's first process could not tell.
void SetProgramEnd(int exit_code, SandboxOutcome& outcome) {
  if (exit_code > 128 && exit_code < 128 + 65) {
    outcome.end = SandboxOutcome::End::kSignalled;
    outcome.signal = exit_code - 128;
  } else {
    outcome.end = SandboxOutcome::End::kExited;
    outcome.exit_code = exit_code;
  }
}

// How the run ended, from bubblewrap's end, whether it had started the program, and what the
// box's control group counted, where there is one.
SandboxOutcome Outcome(const process::Result& result, bool started,
                       const std::optional<ProgramEnd>& program_end, const BoxGroup* group) {
  SandboxOutcome outcome;
  outcome.cpu_microseconds = group != nullptr ? group->CpuMicroseconds() : result.cpu_microseconds;
  outcome.wall_microseconds =
      std::chrono::duration_cast<std::chrono::microseconds>(result.wall).count();
  outcome.peak_memory_kib =
      group != nullptr ? group->PeakMemoryBytes() / 1024 : result.peak_rss_kib;
  if (group != nullptr) outcome.memory_limit_reached = group->MemoryLimitReached();
  switch (result.end) {
    case process::Result::End::kNotStarted:
      outcome.failure =
          "cannot start bwrap (" + result.start_step + "): " + std::strerror(result.start_error);
      return outcome;
    case process::Result::End::kTimedOut:
      outcome.end = SandboxOutcome::End::kWallClock;
      return outcome;
    case process::Result::End::kOverLimit:  // the box's CPU time passed its limit
      outcome.end = SandboxOutcome::End::kSignalled;
      outcome.signal = SIGKILL;
      return outcome;
    case process::Result::End::kSignalled:
    case process::Result::End::kStopped:
      // bubblewrap itself never meets a limit: the signal came from outside.
      outcome.failure = "bwrap ended by signal " + std::to_string(result.signal);
      return outcome;
    case process::Result::End::kExited:
      break;
  }
  if (started && program_end) {
    SetProgramEnd(*program_end, outcome);
  } else if (started) {
    SetProgramEnd(result.exit_code, outcome);
  } else {
    outcome.failure = BwrapRefusal(result);
  }
  return outcome;
}

struct CompiledFilter {
  std::optional<std::string> program;
  std::string why;  // when there is none
};

CompiledFilter Compile(ChildProcesses children) {
  CompiledFilter filter;
  filter.program = CompileSyscallFilter(children, filter.why);
  return filter;
}

// A descriptor from which bubblewrap reads the compiled system call filter: a pipe that holds
// the whole program, its writing end closed. Each mode's filter is compiled once.
process::Descriptor FilterDescriptor(ChildProcesses children, std::string& why) {
  static const CompiledFilter filters[] = {Compile(ChildProcesses::kAllowed),
                                           Compile(ChildProcesses::kRefused)};
  const CompiledFilter& filter = filters[children == ChildProcesses::kRefused ? 1 : 0];
  if (!filter.program) {
    why = filter.why;
    return {};
  }
  process::Pipe pipe;
  if (!pipe.Open()) {
    why = std::string("pipe: ") + std::strerror(errno);
    return {};
  }
  // A filter is a few hundred bytes, far below what a pipe holds, so the write never blocks.
  if (const int error = WriteAll(pipe.write.get(), *filter.program)) {
    why = std::string("cannot hand the system call filter over: ") + std::strerror(error);
    return {};
  }
  return std::move(pipe.read);
}

// The directory of the probe that tells whether the sandbox works: named for its runner, and
// removed with everything in it however the probe ends; what a killed runner left there, the
// next start removes (RemoveStaleProbes).
class ProbeDirectory {
 public:
  explicit ProbeDirectory(const std::string& temp) {
    std::string pattern = temp + "/" + kProbePrefix + RunnerName() + "-XXXXXX";
    // Traversable, not listable, as the boxes' root is.
    if (::mkdtemp(pattern.data()) != nullptr && ::chmod(pattern.c_str(), 0711) == 0) {
      path_ = pattern;
    }
  }
  ProbeDirectory(const ProbeDirectory&) = delete;
  ProbeDirectory& operator=(const ProbeDirectory&) = delete;
  ~ProbeDirectory() {
    std::string ignored;
    if (!path_.empty()) RemoveTree(path_, ignored);
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Removes the probe directories in `temp` of runners that no longer run.
void RemoveStaleProbes(const std::string& temp) {
  std::error_code error;
  for (fs::directory_iterator entry(temp, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.rfind(kProbePrefix, 0) != 0) continue;
    if (RunnerAlive(name.substr(std::strlen(kProbePrefix)))) continue;
    std::string ignored;
    RemoveTree(entry->path().string(), ignored);
  }
}

}  // namespace

std::vector<std::string> BoxEnvironment() {
  const std::string box = kBoxPath;
  return {"PATH=/usr/bin:/bin", "HOME=" + box, "TMPDIR=" + box, "LC_ALL=C"};
}

bool MakeBoxEtc(const std::string& root, std::string& why) {
  const fs::path etc = fs::path(root) / "etc";
  std::error_code error;
  fs::create_directory(etc, error);
  for (const char* name : kEtcFiles) {
    const fs::path from = fs::path("/etc") / name;
    const fs::file_status status = fs::status(from, error);
    if (error) continue;  // not on this machine
    if (std::string_view(name) == "alternatives") {
      // Links, most of them into /usr: copied as links.
      fs::copy(from, etc / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
               error);
    } else if (fs::is_directory(status)) {
      fs::copy(from, etc / name, fs::copy_options::recursive, error);
    } else {
      fs::copy_file(from, etc / name, error);  // what a link names, as a file of its own
    }
    if (error) {
      why = "cannot copy " + from.string() + " for the boxes: " + error.message();
      return false;
    }
  }
  return true;
}

std::string SandboxGuarantees() {
  std::string why;
  const std::unique_ptr<BoxGroup> group = BoxGroup::Make(kProbeSlot + 2, why);
  std::string said =
      group != nullptr
          ? std::string(
                "each box counted as one unit: the CPU time, memory and processes of all "
                "its processes together (") +
                group->mechanism() + "), and the box kept to its core"
          : "each process counted on its own, since no control group can be made here (" + why +
                "): programs may start threads but no child processes; run as root, or in a "
                "delegated cgroup v2, to count each box as one unit";
  said += ::geteuid() == 0 ? "; a file system of its own per box (tmpfs)"
                           : "; a plain directory per box, each file under the output limit";
  said += "; system calls filtered (seccomp); an empty keyring per box; ";
  said += ::geteuid() == 0 ? "a user of its own per slot, without groups"
                           : "the jury's user, with only the system's files of /etc in the box";
  return said;
}

const char* MemoryLimitKind() {
  return BoxGroupsWork() ? "cgroup" : "address space";
}

SandboxSlot::SandboxSlot(std::string root, int index)
    : root_(std::move(root)), index_(index), user_(::geteuid()) {
  std::string ignored;  // without a group, each process's resource limits hold the box
  group_ = BoxGroup::Make(index_, ignored);
  if (user_ != 0) return;
  // A user id of its own, locked for as long as this process lives, so that two runners on
  // one machine (GNU parallel starts several) never share one. The locks lie where only root
  // can make files.
  ::mkdir(kUserLocks, 0755);
  for (unsigned id = 0; id < kUsers; ++id) {
    const std::string lock = std::string(kUserLocks) + "/" + std::to_string(kUserBase + id);
    user_lock_ = TryLock(lock);
    if (user_lock_.is_open()) {
      user_ = kUserBase + id;
      return;
    }
  }
}

std::string SandboxSlot::NewBox(std::uint64_t disk_bytes, std::string& why) {
  const std::string box = root_ + "/box-" + std::to_string(index_) + "-" + std::to_string(boxes_++);
  if (user_ == 0) {
    why = "no sandbox user is free (all are locked in " + std::string(kUserLocks) + ")";
    return {};
  }
  if (::mkdir(box.c_str(), 0700) != 0 ||
      (::geteuid() == 0 && ::chown(box.c_str(), user_, user_) != 0)) {
    why = "cannot make " + box + ": " + std::strerror(errno);
    return {};
  }
  if (::geteuid() == 0 && !MountBoxDisk(box, disk_bytes, user_, why)) {
    ::rmdir(box.c_str());
    return {};
  }
  return box;
}

std::string SandboxSlot::ProgramPath() const {
  return root_ + "/program-" + std::to_string(index_);
}

bool SandboxSlot::RemoveBox(const std::string& box, std::string& why) {
  if (::geteuid() == 0) UnmountBoxDisk(box);
  return RemoveTree(box, why);
}

SandboxOutcome SandboxSlot::Run(const SandboxRun& run) {
  SandboxOutcome outcome;
  if (BoxInitPath().empty()) {
    outcome.failure = std::string(kBoxInitName) +
                      ", the first process of every box, is not "
                      "installed beside the contest tool";
    return outcome;
  }
  if (BwrapPath().empty()) {
    outcome.failure = "cannot start bwrap: it is not installed (not found in PATH)";
    return outcome;
  }
  process::Descriptor filter = FilterDescriptor(run.children, outcome.failure);
  if (!filter.is_open()) return outcome;
  process::Pipe status_pipe;
  process::Pipe end_pipe;
  if (!status_pipe.Open() || !end_pipe.Open()) {
    outcome.failure = std::string("pipe: ") + std::strerror(errno);
    return outcome;
  }
  BwrapStatus status(status_pipe.read.get());
  process::Launch launch = BwrapLaunch(
      run, root_ + "/etc", {status_pipe.write.get(), filter.get(), end_pipe.write.get()});
  launch.new_session_keyring = true;
  if (::geteuid() == 0) RunAsSlotUser(launch, user_, status);
  process::Result result;
  if (HoldToLimits(run.limits, group_.get(), run.cpu, launch, outcome.failure)) {
    if (!run.watched_output.empty()) {
      WatchOutput(run.watched_output, run.limits[Limit::kOutput], launch);
    }
    result = process::RunProcess(launch);
  }
  filter.Close();
  status_pipe.write.Close();
  end_pipe.write.Close();
  status.ReadAvailable();
  const std::optional<ProgramEnd> program_end = ParseProgramEnd(ReadReport(end_pipe.read.get()));
  if (!outcome.failure.empty()) return outcome;
  // The program's namespace is gone with it; what was still dying is gone before the count.
  if (group_ && !group_->KillAll()) {
    outcome.failure = "processes of the box outlived it";
    return outcome;
  }
  return Outcome(result, status.Program().has_value(), program_end, group_.get());
}

bool SandboxWorks(std::string& why) {
  // What a killed runner's probe left goes first: its box's file system, then its directory.
  RemoveStaleBoxDisks();
  const std::string temp = fs::temp_directory_path().string();
  RemoveStaleProbes(temp);
  ProbeDirectory probe(temp);
  if (probe.path().empty()) {
    why = "cannot make a directory in " + temp + ": " + std::strerror(errno);
    return false;
  }
  // The namespaces are what is probed: an empty /etc serves a shell that only exits.
  if (::mkdir((probe.path() + "/etc").c_str(), 0755) != 0) {
    why = "cannot make " + probe.path() + "/etc: " + std::strerror(errno);
    return false;
  }
  SandboxSlot slot(probe.path(), kProbeSlot);
  const std::string box = slot.NewBox(1 << 20, why);
  if (box.empty()) return false;
  SandboxRun run;
  run.box = box;
  run.command = {"/bin/sh", "-c", "exit 0"};
  run.environment = BoxEnvironment();
  run.limits = ProgramLimits(DefaultRunLimits(), 0);
  SandboxOutcome outcome = slot.Run(run);
  std::string left;
  slot.RemoveBox(box, left);
  if (outcome.end == SandboxOutcome::End::kExited && outcome.exit_code == 0) return true;
  why = outcome.end == SandboxOutcome::End::kFailed
            ? outcome.failure
            : "a trivial program did not end normally in it";
  return false;
}

}  // namespace contest
