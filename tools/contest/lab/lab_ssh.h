// How the jury reaches the hosts of a lab: GNU parallel over ssh, with the ssh command that
// parallel itself would take (PARALLEL_SSH, else ssh) and one connection per host that all of
// the host's logins share, its socket in a directory of the run's own. A login over a shared
// connection costs a few milliseconds instead of a key exchange.
#pragma once

#include <string>
#include <vector>

#include "tools/contest/lab/host_list.h"

namespace contest {

// `word` as one word of a POSIX shell.
std::string ShellQuoted(const std::string& word);

class LabConnections {
 public:
  // Shares the connections through sockets in `control_dir`, when its path is short enough
  // for one.
  explicit LabConnections(const std::string& control_dir);

  // For parallel's --ssh, and for the ssh that closes the connections.
  const std::string& SshCommand() const { return ssh_; }

  // The start of every parallel command line: parallel, quiet about citing, with this ssh.
  std::vector<std::string> Parallel() const;

  // Ends the shared connection to each host, and with it every login still running over it
  // (and so the job it runs there).
  void Close(const std::vector<LabHost>& hosts) const;

 private:
  std::string ssh_;
  std::string control_path_;  // empty: no shared connections
};

}  // namespace contest
