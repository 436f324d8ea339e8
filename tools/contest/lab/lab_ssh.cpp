#include "tools/contest/lab/lab_ssh.h"

#include <cstdlib>

#include "tools/process/process.h"

namespace contest {

namespace {

// A socket's path has room for about a hundred bytes; %C is forty.
constexpr std::size_t kLongestSocketPath = 100;

std::string BaseSsh() {
  const char* chosen = std::getenv("PARALLEL_SSH");
  return chosen != nullptr && *chosen != '\0' ? chosen : "ssh";
}

}  // namespace

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

LabConnections::LabConnections(const std::string& control_dir) : ssh_(BaseSsh()) {
  const std::string path = control_dir + "/%C";
  if (path.size() - 2 + 40 > kLongestSocketPath) return;
  control_path_ = path;
  ssh_ += " -o ControlMaster=auto -o ControlPersist=yes -o ControlPath=" + ShellQuoted(path);
}

std::vector<std::string> LabConnections::Parallel() const {
  return {"parallel", "--will-cite", "--ssh", ssh_};
}

void LabConnections::Close(const std::vector<LabHost>& hosts) const {
  if (control_path_.empty()) return;
  for (const LabHost& host : hosts) {
    // A login that is itself an ssh command line has no connection of ours.
    if (host.name.find(' ') != std::string::npos) continue;
    process::Launch launch;
    launch.argv = {"/bin/sh", "-c", ssh_ + " -O exit -- " + ShellQuoted(host.name)};
    launch.output = process::Sink::kNull;
    launch.errors = process::Sink::kNull;
    launch.timeout = std::chrono::seconds(10);
    process::RunProcess(launch);
  }
}

}  // namespace contest
