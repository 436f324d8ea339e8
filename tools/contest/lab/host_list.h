// The hosts of a lab as the jury names them with --hosts: an sshlogin file of GNU parallel, one
// host a line (blank lines and lines that begin with # do not count), or the hosts themselves,
// separated by commas. A host is parallel's sshlogin: [CORES/][USER@]HOST.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace contest {

struct LabHost {
  std::string login;  // as parallel takes it, with the core count when one is given
  std::string name;   // without the core count: how parallel and the messages name it
};

// The hosts that `hosts` names: the lines of the file of that name when there is one, else the
// list itself. Empty, with `why`, when it names none or one twice.
std::optional<std::vector<LabHost>> ReadHostList(const std::string& hosts, std::string& why);

// The sshlogin file that hands `hosts` to parallel: a host that names no core count gets
// `cores` of its own, as the host reported them, so that parallel need not ask it.
std::string SshloginFile(const std::vector<LabHost>& hosts, const std::vector<int>& cores);

}  // namespace contest
