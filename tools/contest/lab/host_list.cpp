/*
 * Reads the hosts to use, from a file or from a comma-separated list, and writes them back as
 * lines of logins with core counts. A login may carry its own count, as in "8/lab1"; the name
 * without it identifies the host. When reading fails, the result is empty and the reason is in
 * why.
 */
#include "tools/contest/lab/host_list.h"

#include <fstream>
#include <sstream>

#include "tools/contest/files/file_copy.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"

namespace contest {

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  // Text of blanks alone has no first character to cut from, so it ends here as empty.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The login without a leading "CORES/".
std::string NameOf(const std::string& login) {
  // "8/lab1" gives "lab1"; "/lab1" and "a/lab1" stay whole, as no number stands before the slash.
  const std::size_t slash = login.find('/');
  if (slash == std::string::npos || slash == 0) return login;
  for (std::size_t i = 0; i < slash; ++i) {
    if (login[i] < '0' || login[i] > '9') return login;
  }
  return login.substr(slash + 1);
}

bool HasCores(const LabHost& host) {
  return host.name != host.login;
}

}  // namespace

std::optional<std::vector<LabHost>> ReadHostList(const std::string& hosts, std::string& why) {
  std::vector<std::string> entries;
  // Checked first, because opening a directory as a stream can succeed and then yield no lines.
  if (IsDirectory(hosts)) {
    why = hosts + " is a directory, not a list of hosts";
    return std::nullopt;
  }
  std::ifstream file(hosts);
  // A value that does not open as a file is taken as the list itself.
  const bool from_file = file.is_open();
  std::string entry;
  if (from_file) {
    while (std::getline(file, entry)) {
      entry = Trimmed(entry);
      if (!entry.empty() && entry[0] != '#') entries.push_back(entry);
    }
  } else {
    std::istringstream list(hosts);
    while (std::getline(list, entry, ',')) {
      if (!Trimmed(entry).empty()) entries.push_back(Trimmed(entry));
    }
  }
  std::vector<LabHost> found;
  for (const std::string& login : entries) {
    LabHost host{login, NameOf(login)};
    for (const LabHost& earlier : found) {
      // Names are compared, not logins, so "4/lab1" and "lab1" clash.
      if (earlier.name == host.name) {
        why = "host " + host.name + " is named twice";
        return std::nullopt;
      }
    }
    found.push_back(std::move(host));
  }
  if (found.empty()) {
    why = from_file ? hosts + " names no host" : "--hosts names no host";
    return std::nullopt;
  }
  return found;
}

std::string SshloginFile(const std::vector<LabHost>& hosts, const std::vector<int>& cores) {
  std::string file;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    // A count in the login wins over the one in cores, and a missing or non-positive count adds no
    // prefix: with cores {8, 0}, "lab1" and "lab2" become "8/lab1" and "lab2".
    const bool counted = HasCores(hosts[i]) || i >= cores.size() || cores[i] < 1;
    file += (counted ? hosts[i].login : std::to_string(cores[i]) + "/" + hosts[i].login) + "\n";
  }
  return file;
}

}  // namespace contest
