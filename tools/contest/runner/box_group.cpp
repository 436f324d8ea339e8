#include "tools/contest/runner/box_group.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string_view>
#include <thread>

#include "tools/contest/files/decimal.h"
#include "tools/contest/files/file_read.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/files/lock_file.h"
#include "tools/process/descriptor.h"

namespace contest {

namespace {

constexpr const char* kRoot = "/sys/fs/cgroup";
constexpr const char* kPrefix = "contest-box-";
// What runners before the box groups made, a memory group per test: "contest-run-PID-N".
constexpr const char* kLegacyPrefix = "contest-run-";
// The controllers of version 1, each in its own hierarchy or sharing one (cpu,cpuacct).
constexpr const char* kV1Controllers[] = {"cpuacct", "memory", "pids", "cpuset"};
constexpr const char* kV2Controllers = "+cpu +memory +pids";

// A file of the kernel's (a control group's, a process's); empty when it cannot be read.
std::string ReadSmallFile(const std::string& path) {
  return ReadTrustedFile(path).value_or(std::string());
}

bool WriteSmallFile(const std::string& path, std::string_view text) {
  return WriteExistingFile(path, text) == 0;
}

// The lines of `text`, each without its line end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

std::int64_t ValueOf(std::string_view digits) {
  return static_cast<std::int64_t>(ParseDecimal(digits).value_or(0));
}

// The value on the line "KEY VALUE" of a file of such lines; 0 when absent.
std::int64_t KeyedValue(const std::string& text, std::string_view key) {
  for (std::string_view line : Lines(text)) {
    if (line.starts_with(key) && line.substr(key.size()).starts_with(' ')) {
      return ValueOf(line.substr(key.size() + 1));
    }
  }
  return 0;
}

// The number on the first line of the file at `path`; 0 when there is none.
std::int64_t NumberIn(const std::string& path) {
  const std::string text = ReadSmallFile(path);  // the lines are views into it
  const std::vector<std::string_view> lines = Lines(text);
  return lines.empty() ? 0 : ValueOf(lines.front());
}

// A process's start time in clock ticks since boot (field 22 of /proc/PROCESS/stat): with the
// process id, it names one process of a pid namespace for as long as the machine runs.
std::string StartTime(const std::string& process) {
  const std::string stat = ReadSmallFile("/proc/" + process + "/stat");
  const std::size_t end_of_name = stat.rfind(')');
  if (end_of_name == std::string::npos) return {};
  std::istringstream fields(stat.substr(end_of_name + 2));
  std::string field;
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 22) return field;
  }
  return {};
}

// The fields of a name like "PID-START-NS-SLOT", split at each dash.
std::vector<std::string> DashFields(const std::string& name) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at <= name.size();) {
    const std::size_t dash = std::min(name.find('-', at), name.size());
    fields.push_back(name.substr(at, dash - at));
    at = dash + 1;
  }
  return fields;
}

// Whether the box group `name` in `parent` is stale, given that its lock was free: a group of
// this version's (PID-START-NS-SLOT) is held by its runner for as long as that lives; an
// earlier version's (PID-START-SLOT) holds no lock, and its runner is looked up instead.
bool StaleUnlocked(const std::string& name) {
  const std::vector<std::string> fields = DashFields(name.substr(std::strlen(kPrefix)));
  return fields.size() >= 4 || fields.size() < 2 || !RunnerAlive(fields[0] + "-" + fields[1]);
}

// This process's pid namespace, the inode number of /proc/self/ns/pid, unique on the machine
// while the namespace exists.
std::string PidNamespace() {
  struct stat info;
  return ::stat("/proc/self/ns/pid", &info) == 0 ? std::to_string(info.st_ino) : std::string();
}

// Whether this process's /proc shows its own pid namespace, where other runners of that
// namespace can be looked up by their process ids.
bool ProcShowsOwnNamespace() {
  char self[32] = {};
  const ssize_t got = ::readlink("/proc/self", self, sizeof self - 1);
  return got > 0 && std::string(self, static_cast<std::size_t>(got)) == std::to_string(::getpid());
}

std::vector<long> ProcessesIn(const std::string& directory) {
  std::vector<long> pids;
  const std::string listed = ReadSmallFile(directory + "/cgroup.procs");
  for (std::string_view line : Lines(listed)) {
    if (const std::int64_t pid = ValueOf(line); pid > 0) pids.push_back(static_cast<long>(pid));
  }
  return pids;
}

// SIGKILL to every process listed in the group, each through a pidfd that was opened while
// the process was still in the group.
void KillMembers(const std::string& directory, const std::string& name) {
  for (long pid : ProcessesIn(directory)) {
    const process::Descriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd.is_open()) continue;
    if (ReadSmallFile("/proc/" + std::to_string(pid) + "/cgroup").find(name) != std::string::npos) {
      ::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGKILL, nullptr, 0);
    }
  }
}

bool EmptyOrKilled(const std::string& directory, const std::string& name,
                   std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (ProcessesIn(directory).empty()) return true;
    if (!WriteSmallFile(directory + "/cgroup.kill", "1")) KillMembers(directory, name);
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool RemoveGroupDirectory(const std::string& directory, const std::string& name) {
  EmptyOrKilled(directory, name, std::chrono::seconds(5));
  // A process that was just killed leaves its group a moment after it is gone from the list.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (::rmdir(directory.c_str()) == 0 || errno == ENOENT) return true;
    if (errno != EBUSY) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The v2 directory below which this runner may make groups: its own group where that was
// delegated to it and the controllers can be enabled there, else the root for root.
std::optional<std::string> V2Parent() {
  if (ReadSmallFile(std::string(kRoot) + "/cgroup.controllers").find("memory") ==
      std::string::npos) {
    return std::nullopt;
  }
  if (::geteuid() == 0) return std::string(kRoot);
  const std::string own = ReadSmallFile("/proc/self/cgroup");
  const std::size_t path = own.find("0::");
  if (path == std::string::npos) return std::nullopt;
  std::string dir = std::string(kRoot) + own.substr(path + 3);
  while (!dir.empty() && dir.back() == '\n') dir.pop_back();
  return dir;
}

// Whether the runner a legacy group name carries ("contest-run-PID-N") has ended.
bool LegacyRunnerGone(const std::string& name) {
  const std::string_view rest = std::string_view(name).substr(std::strlen(kLegacyPrefix));
  const std::int64_t pid = ValueOf(rest.substr(0, rest.find('-')));
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

// Each box group whose lock no runner holds is taken and held while the group goes, so that no
// runner can take it for its own meanwhile.
int RemoveStaleBoxGroupsIn(const std::string& parent) {
  DIR* listing = ::opendir(parent.c_str());
  if (listing == nullptr) return 0;
  std::vector<std::pair<std::string, process::Descriptor>> stale;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.rfind(kPrefix, 0) == 0) {
      process::Descriptor lock = TryLockDirectory(parent + "/" + name);
      if (lock.is_open() && StaleUnlocked(name)) stale.emplace_back(name, std::move(lock));
    } else if (name.rfind(kLegacyPrefix, 0) == 0 && LegacyRunnerGone(name)) {
      stale.emplace_back(name, process::Descriptor());
    }
  }
  ::closedir(listing);
  int removed = 0;
  for (const auto& [name, lock] : stale) removed += RemoveGroupDirectory(parent + "/" + name, name);
  return removed;
}

BoxGroup::BoxGroup(int version, std::string name) : version_(version), name_(std::move(name)) {}

std::unique_ptr<BoxGroup> BoxGroup::Make(int slot, std::string& why) {
  if (Exists(std::string(kRoot) + "/memory/memory.limit_in_bytes")) {
    return Retried(1, slot, why,
                   [](BoxGroup& group, std::string& failed) { return group.MakeV1(failed); });
  }
  const std::optional<std::string> parent = V2Parent();
  if (!parent) {
    why = "no cgroup v1 memory controller, and no cgroup v2 with the memory controller";
    return nullptr;
  }
  if (!WriteSmallFile(*parent + "/cgroup.subtree_control", kV2Controllers) &&
      ReadSmallFile(*parent + "/cgroup.subtree_control").find("pids") == std::string::npos) {
    why = "cannot enable the cpu, memory and pids controllers in " + *parent;
    return nullptr;
  }
  WriteSmallFile(*parent + "/cgroup.subtree_control", "+cpuset");  // where the machine has it
  return MakeV2In(*parent, slot, why);
}

std::unique_ptr<BoxGroup> BoxGroup::MakeV2In(const std::string& parent, int slot,
                                             std::string& why) {
  return Retried(2, slot, why, [&parent](BoxGroup& group, std::string& failed) {
    return group.MakeV2(parent, failed);
  });
}

std::unique_ptr<BoxGroup> BoxGroup::Retried(
    int version, int slot, std::string& why,
    const std::function<bool(BoxGroup&, std::string&)>& make) {
  const std::string name = kPrefix + RunnerName() + "-" + std::to_string(slot);
  // Another runner's clean-up may find a directory in the moment before its lock is taken, and
  // remove it: the group is then made again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::unique_ptr<BoxGroup> group(new BoxGroup(version, name));
    if (make(*group, why)) return group;
  }
  return nullptr;
}

bool BoxGroup::MakeDirectory(const std::string& dir, std::string& why) {
  if (::mkdir(dir.c_str(), 0755) != 0) {
    why = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
  }
  made_.push_back(dir);
  process::Descriptor lock = TryLockDirectory(dir);
  struct stat held;
  struct stat there;
  if (!lock.is_open() || ::fstat(lock.get(), &held) != 0 || ::stat(dir.c_str(), &there) != 0 ||
      held.st_ino != there.st_ino) {
    why = "another runner removed " + dir + " as it was made";
    return false;
  }
  locks_.push_back(std::move(lock));
  return true;
}

bool BoxGroup::MakeV1(std::string& why) {
  std::set<std::string> hierarchies;
  for (const char* controller : kV1Controllers) {
    const std::string mount = std::string(kRoot) + "/" + controller;
    char real[PATH_MAX];
    if (::realpath(mount.c_str(), real) == nullptr) {
      why = "no " + std::string(controller) + " controller at " + mount;
      return false;
    }
    const std::string dir = std::string(real) + "/" + name_;
    of_[controller] = dir;
    if (hierarchies.insert(real).second) {
      if (!MakeDirectory(dir, why)) return false;
      joined_.push_back(dir);
    }
  }
  // A cpuset group takes no process before it has cores and memory nodes.
  for (const char* file : {"cpuset.cpus", "cpuset.mems"}) {
    if (!WriteSmallFile(Of("cpuset") + "/" + file,
                        ReadSmallFile(std::string(kRoot) + "/cpuset/" + file))) {
      why = "cannot give " + Of("cpuset") + " its " + file;
      return false;
    }
  }
  return true;
}

bool BoxGroup::MakeV2(const std::string& parent, std::string& why) {
  const std::string dir = parent + "/" + name_;
  if (!MakeDirectory(dir, why)) return false;
  joined_.push_back(dir);
  return true;
}

BoxGroup::~BoxGroup() {
  for (const std::string& dir : made_) RemoveGroupDirectory(dir, name_);
}

std::string BoxGroup::Of(const char* controller) const {
  if (version_ == 2) return joined_.front();
  const auto found = of_.find(controller);
  return found != of_.end() ? found->second : std::string();
}

bool BoxGroup::Arm(const BoxGroupLimits& limits, std::string& why) {
  // A process joins every hierarchy at once: one tells of all.
  if (!EmptyOrKilled(joined_.front(), name_, std::chrono::seconds(5))) {
    why = "processes of the last test are still in " + joined_.front();
    return false;
  }
  const std::string memory = std::to_string(limits.memory_bytes);
  const std::string processes = std::to_string(limits.processes);
  std::string failed;  // the first file that could not be written, and why
  auto set = [&failed](const std::string& path, std::string_view value) {
    if (!failed.empty()) return;
    if (const int error = WriteExistingFile(path, value)) {
      failed = path + ": " + std::strerror(error);
    }
  };
  if (version_ == 1) {
    set(Of("memory") + "/memory.limit_in_bytes", memory);
    set(Of("memory") + "/memory.max_usage_in_bytes", "0");
    set(Of("pids") + "/pids.max", processes);
    set(Of("cpuacct") + "/cpuacct.usage", "0");
    // Without swap accounting the file is absent, and there is no swap to limit.
    WriteSmallFile(Of("memory") + "/memory.memsw.limit_in_bytes", memory);
    oom_base_ = KeyedValue(ReadSmallFile(Of("memory") + "/memory.oom_control"), "oom_kill");
    set(Of("cpuset") + "/cpuset.cpus",
        limits.cpu ? std::to_string(*limits.cpu)
                   : ReadSmallFile(std::string(kRoot) + "/cpuset/cpuset.cpus"));
  } else {
    const std::string dir = joined_.front();
    set(dir + "/memory.max", memory);
    set(dir + "/memory.swap.max", "0");
    set(dir + "/pids.max", processes);
    WriteSmallFile(dir + "/memory.peak", "0");  // a reset where the kernel allows one
    cpu_base_ = KeyedValue(ReadSmallFile(dir + "/cpu.stat"), "usage_usec");
    oom_base_ = KeyedValue(ReadSmallFile(dir + "/memory.events"), "oom_kill");
    if (limits.cpu && Exists(dir + "/cpuset.cpus")) {
      set(dir + "/cpuset.cpus", std::to_string(*limits.cpu));
    }
  }
  if (failed.empty()) return true;
  why = "cannot set the limits of the box's control group " + name_ + " (" + failed + ")";
  return false;
}

std::int64_t BoxGroup::CpuMicroseconds() const {
  if (version_ == 1) return NumberIn(Of("cpuacct") + "/cpuacct.usage") / 1000;
  return KeyedValue(ReadSmallFile(joined_.front() + "/cpu.stat"), "usage_usec") - cpu_base_;
}

std::int64_t BoxGroup::PeakMemoryBytes() const {
  if (version_ == 1) return NumberIn(Of("memory") + "/memory.max_usage_in_bytes");
  return NumberIn(joined_.front() + "/memory.peak");
}

bool BoxGroup::MemoryLimitReached() const {
  const std::string events =
      version_ == 1 ? Of("memory") + "/memory.oom_control" : joined_.front() + "/memory.events";
  return KeyedValue(ReadSmallFile(events), "oom_kill") > oom_base_;
}

bool BoxGroup::KillAll(std::chrono::milliseconds patience) {
  return EmptyOrKilled(joined_.front(), name_, patience);
}

std::string RunnerName() {
  return std::to_string(::getpid()) + "-" + StartTime("self") + "-" + PidNamespace();
}

bool RunnerAlive(const std::string& runner) {
  const std::vector<std::string> fields = DashFields(runner);
  if (fields.size() < 2) return false;
  // Names before the pid namespace was in them are of this one.
  const bool elsewhere = fields.size() > 2 && fields[2] != PidNamespace();
  if (elsewhere || !ProcShowsOwnNamespace()) return true;
  return ValueOf(fields[0]) > 0 && StartTime(fields[0]) == fields[1];
}

int RemoveStaleBoxGroups() {
  std::set<std::string> parents;
  for (const char* controller : kV1Controllers) {
    char real[PATH_MAX];
    const std::string mount = std::string(kRoot) + "/" + controller;
    if (::realpath(mount.c_str(), real) != nullptr) parents.insert(real);
  }
  if (std::optional<std::string> v2 = V2Parent()) parents.insert(*v2);
  int removed = 0;
  for (const std::string& parent : parents) removed += RemoveStaleBoxGroupsIn(parent);
  return removed;
}

}  // namespace contest
