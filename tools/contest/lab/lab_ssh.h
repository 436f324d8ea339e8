// How the jury reaches the hosts of a lab: GNU parallel over ssh, with the ssh command that
// parallel itself would take (PARALLEL_SSH, else ssh) and one connection per host that all of
// the host's logins share, its socket in a directory of the run's own. A login over a shared
// connection costs a few milliseconds instead of a key exchange.
#pragma once

#include <string>
#include <vector>

namespace contest {

// `word` as one word of a POSIX shell.
std::string ShellQuoted(const std::string& word);

class LabConnections {
 public:
  // Shares the connections through sockets in `control_dir`, or, when its path is too long for
  // a socket's, in a directory of its own under /tmp, removed with it; `control_dir` must
  // outlive this.
  explicit LabConnections(const std::string& control_dir);
  LabConnections(const LabConnections&) = delete;
  LabConnections& operator=(const LabConnections&) = delete;
  ~LabConnections();

  // The start of every parallel command line: parallel, quiet about citing, with this ssh.
  std::vector<std::string> Parallel() const;

  // Ends every shared connection, and with it every login still running over one (and so
  // the job it runs there). Also when it goes: a connection is kept open until told.
  void Close() const;

 private:
  std::string ssh_;
  std::string control_path_;  // empty: no shared connections
  std::string own_dir_;       // made for the sockets, when the one given was too long
};

}  // namespace contest
