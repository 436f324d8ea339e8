#include "tools/contest/lab/lab_ssh.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/process/process.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// A socket's path has room for 107 bytes: the directory, a slash, forty for %C and, while a
// connection starts, the seventeen of the temporary name ssh gives it first.
constexpr std::size_t kLongestSocketDir = 107 - 1 - 40 - 17;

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
  std::string dir = control_dir;
  if (dir.size() > kLongestSocketDir) {
    char pattern[] = "/tmp/contest-ssh-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;  // then every login makes its own connection
    own_dir_ = dir = pattern;
  }
  control_path_ = dir + "/%C";
  ssh_ +=
      " -o ControlMaster=auto -o ControlPersist=yes -o ControlPath=" + ShellQuoted(control_path_);
}

LabConnections::~LabConnections() {
  Close();
  std::error_code ignored;
  if (!own_dir_.empty()) fs::remove_all(own_dir_, ignored);
}

std::vector<std::string> LabConnections::Parallel() const {
  return {"parallel", "--will-cite", "--ssh", ssh_};
}

void LabConnections::Close() const {
  if (control_path_.empty()) return;
  const fs::path dir = fs::path(control_path_).parent_path();
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    if (!entry.is_socket(error)) continue;
    // A control path without tokens names its connection whatever the host.
    process::Launch launch;
    launch.argv = {"/bin/sh", "-c",
                   BaseSsh() + " -o ControlPath=" + ShellQuoted(entry.path()) + " -O exit lab"};
    launch.output = process::Sink::kNull;
    launch.errors = process::Sink::kNull;
    launch.timeout = std::chrono::seconds(10);
    process::RunProcess(launch);
  }
}

}  // namespace contest
