#include "tools/contest/runner/sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "tools/contest/files/decimal.h"
#include "tools/contest/files/file_read.h"
#include "tools/contest/files/lock_file.h"
#include "tools/process/descriptor.h"
#include "tools/process/process.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// Far above the ids of people and services: the sandboxes' users are kUserBase and the
// kUsers - 1 ids after it.
constexpr unsigned kUserBase = 1900000000;
constexpr unsigned kUsers = 4096;
constexpr const char* kUserLocks = "/run/contest-sandbox-users";

// Enough to tell why bubblewrap refused; more is read and dropped.
constexpr std::size_t kErrorsKept = 4096;

std::atomic<unsigned> cgroups_made{0};

bool WriteSmallFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The value on the line "oom_kill N" of a cgroup's event list, 0 when absent.
std::uint64_t OomKills(std::string_view events) {
  constexpr std::string_view kKey = "oom_kill ";
  for (std::size_t at = 0; at < events.size();) {
    const std::size_t end = std::min(events.find('\n', at), events.size());
    const std::string_view line = events.substr(at, end - at);
    if (line.starts_with(kKey)) return ParseDecimal(line.substr(kKey.size())).value_or(0);
    at = end + 1;
  }
  return 0;
}

// A memory cgroup of its own for one run: version 1 (the memory hierarchy) or version 2 (the
// unified hierarchy, where the root hands the memory controller down).
class MemoryGroup {
 public:
  static std::unique_ptr<MemoryGroup> Make(std::uint64_t limit) {
    const std::string name = "contest-run-" + std::to_string(::getpid()) + "-" +
                             std::to_string(cgroups_made.fetch_add(1));
    if (::access("/sys/fs/cgroup/memory/memory.limit_in_bytes", W_OK) == 0 ||
        ::access("/sys/fs/cgroup/memory/cgroup.procs", W_OK) == 0) {
      auto group = std::make_unique<MemoryGroup>("/sys/fs/cgroup/memory/" + name, 1);
      if (group->Limit("memory.limit_in_bytes", limit)) {
        group->Limit("memory.memsw.limit_in_bytes", limit);  // absent without swap accounting
        return group;
      }
    } else if (ReadTrustedFile("/sys/fs/cgroup/cgroup.subtree_control")
                   .value_or("")
                   .find("memory") != std::string::npos) {
      auto group = std::make_unique<MemoryGroup>("/sys/fs/cgroup/" + name, 2);
      if (group->Limit("memory.max", limit) && group->Limit("memory.swap.max", 0)) return group;
    }
    return nullptr;
  }

  MemoryGroup(std::string path, int version) : path_(std::move(path)), version_(version) {
    made_ = ::mkdir(path_.c_str(), 0755) == 0;
  }
  ~MemoryGroup() {
    if (made_) ::rmdir(path_.c_str());
  }

  const std::string& path() const { return path_; }
  bool LimitReached() const {
    return OomKills(
               ReadTrustedFile(path_ + (version_ == 1 ? "/memory.oom_control" : "/memory.events"))
                   .value_or("")) > 0;
  }

 private:
  bool Limit(const char* file, std::uint64_t value) {
    return made_ && WriteSmallFile(path_ + "/" + file, std::to_string(value));
  }

  std::string path_;
  int version_;
  bool made_ = false;
};

bool CgroupsUsable() {
  static const bool usable = MemoryGroup::Make(64ull << 20) != nullptr;
  return usable;
}

// The system's directories, read-only; on merged systems /bin and the like are links into
// /usr, and are made as links.
void AddSystemDirectories(std::vector<std::string>& arguments) {
  for (const char* dir : {"/usr", "/etc"})
    arguments.insert(arguments.end(), {"--ro-bind", dir, dir});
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

}  // namespace

std::vector<std::string> BoxEnvironment() {
  const std::string box = kBoxPath;
  return {"PATH=/usr/bin:/bin", "HOME=" + box, "TMPDIR=" + box, "LC_ALL=C"};
}

const char* MemoryLimitKind() {
  return CgroupsUsable() ? "cgroup" : "address space";
}

SandboxSlot::SandboxSlot(std::string root, int index)
    : root_(std::move(root)), index_(index), user_(::geteuid()) {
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

std::string SandboxSlot::NewBox(std::string& why) {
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
  return box;
}

void SandboxSlot::RemoveBox(const std::string& box) {
  std::error_code ignored;
  fs::remove_all(box, ignored);
}

SandboxOutcome SandboxSlot::Run(const SandboxRun& run) {
  SandboxOutcome outcome;
  process::Pipe status_pipe;
  if (!status_pipe.Open()) {
    outcome.failure = std::string("pipe: ") + std::strerror(errno);
    return outcome;
  }
  // The program is the namespace's first process: bubblewrap's own first process would reap
  // the program without its CPU time reaching the wait below.
  std::vector<std::string> arguments = {
      "bwrap", "--unshare-all", "--die-with-parent", "--new-session", "--as-pid-1", "--hostname",
      "box"};
  AddSystemDirectories(arguments);
  arguments.insert(arguments.end(),
                   {"--proc", "/proc", "--dev", "/dev", "--bind", run.box, kBoxPath, "--chdir",
                    kBoxPath, "--json-status-fd", std::to_string(status_pipe.write.get()), "--"});
  arguments.insert(arguments.end(), run.command.begin(), run.command.end());

  process::Launch launch;
  launch.argv = std::move(arguments);
  launch.search_path = true;
  launch.environment = run.environment;
  launch.input_file = run.input_file;
  launch.output = run.output_file.empty() ? process::Sink::kNull : process::Sink::kFile;
  launch.output_file = run.output_file;
  launch.errors = run.errors_to_output ? process::Sink::kSameAsOutput : process::Sink::kCapture;
  launch.capture_limit = kErrorsKept;
  launch.timeout = run.limits.wall;
  std::string status;  // what bubblewrap reports on the status descriptor
  ::fcntl(status_pipe.read.get(), F_SETFL, O_NONBLOCK);
  auto read_status = [&status, fd = status_pipe.read.get()] {
    char chunk[4096];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) {
      status.append(chunk, static_cast<std::size_t>(got));
    }
  };
  if (::geteuid() == 0) {
    // Killing bubblewrap would leave the namespace to die after this run has ended. Killing
    // the namespace's first process, the program, kills every process in there, and
    // bubblewrap waits for that before it exits. The kill is sent as the slot's user, so that
    // it cannot reach anyone else's process.
    launch.stop_at_timeout = [&, user = user_](pid_t group) {
      read_status();
      const std::optional<long> program = ChildPid(status);
      if (!program || !KillAs(user, std::to_string(*program))) ::kill(-group, SIGKILL);
    };
  }
  launch.cpu = run.cpu;
  if (::geteuid() == 0) launch.user = user_;
  launch.inherited_descriptors = {status_pipe.write.get()};
  const SandboxLimits& limits = run.limits;
  launch.limits = {{RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds)},
                   {RLIMIT_FSIZE, static_cast<rlim_t>(limits.file_bytes)},
                   {RLIMIT_NPROC, static_cast<rlim_t>(limits.processes)},
                   {RLIMIT_NOFILE, static_cast<rlim_t>(limits.open_files)},
                   {RLIMIT_CORE, 0}};
  std::unique_ptr<MemoryGroup> memory;
  if (CgroupsUsable()) memory = MemoryGroup::Make(limits.memory_bytes);
  if (memory) {
    launch.cgroup = memory->path();
  } else {
    launch.limits.push_back({RLIMIT_AS, static_cast<rlim_t>(limits.memory_bytes)});
  }

  process::Result result = process::RunProcess(launch);
  status_pipe.write.Close();
  read_status();

  outcome.cpu_microseconds = result.cpu_microseconds;
  if (memory) outcome.memory_limit_reached = memory->LimitReached();
  const bool started = ChildPid(status).has_value();
  switch (result.end) {
    case process::Result::End::kNotStarted:
      outcome.failure =
          "cannot start bwrap (" + result.start_step + "): " + std::strerror(result.start_error);
      return outcome;
    case process::Result::End::kTimedOut:
      outcome.end = SandboxOutcome::End::kWallClock;
      return outcome;
    case process::Result::End::kSignalled:
    case process::Result::End::kStopped:
      // bubblewrap itself never meets a limit: the signal came from outside.
      outcome.failure = "bwrap ended by signal " + std::to_string(result.signal);
      return outcome;
    case process::Result::End::kExited:
      break;
  }
  if (!started) {
    std::string words = result.errors;
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
    outcome.failure =
        words.empty() ? "bwrap exited with " + std::to_string(result.exit_code) : words;
    return outcome;
  }
  // bubblewrap passes on a signal that ended the program as 128 + its number.
  if (result.exit_code > 128 && result.exit_code < 128 + 65) {
    outcome.end = SandboxOutcome::End::kSignalled;
    outcome.signal = result.exit_code - 128;
  } else {
    outcome.end = SandboxOutcome::End::kExited;
    outcome.exit_code = result.exit_code;
  }
  return outcome;
}

bool SandboxWorks(std::string& why) {
  char pattern[] = "/tmp/contest-probe-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    why = std::string("cannot make a directory in /tmp: ") + std::strerror(errno);
    return false;
  }
  ::chmod(pattern, 0711);
  bool works = false;
  {
    SandboxSlot slot(pattern, 0);
    const std::string box = slot.NewBox(why);
    if (!box.empty()) {
      SandboxRun run;
      run.box = box;
      run.command = {"/bin/sh", "-c", "exit 0"};
      run.environment = BoxEnvironment();
      SandboxOutcome outcome = slot.Run(run);
      works = outcome.end == SandboxOutcome::End::kExited && outcome.exit_code == 0;
      if (!works) {
        why = outcome.end == SandboxOutcome::End::kFailed
                  ? outcome.failure
                  : "a trivial program did not end normally in it";
      }
    }
  }
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
  return works;
}

}  // namespace contest
