/*
 * Asks the hosts of a lab for their reports and tells the jury which of them can take runs.
 * RunLabCheck reads the list, makes a scratch directory and calls CheckLab, which measures this
 * machine, runs one parallel command over all the hosts and sorts its tagged output back to them
 * by name. Each report is then compared with this machine's, and VerdictLine puts the outcome into
 * one line. Trouble with a single host stays in its HostVerdict, while LabCheck::failure means
 * that no host was asked.
 */
#include "tools/contest/lab/lab_check.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/lab/calibration.h"
#include "tools/process/process.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// Lines of parallel's --tag output, "NAME<TAB>TEXT", gathered by host name. ssh's own
// messages end with a carriage return that parallel follows with the tag again.
std::map<std::string, std::string> ByTag(const std::string& output) {
  std::map<std::string, std::string> texts;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    const std::size_t tab = line.find('\t');
    // Without a tab there is no host's name to file the line under, so it is dropped.
    if (tab == std::string::npos) continue;
    std::string text = line.substr(tab + 1);
    // For "denied<CR>lab1<TAB>" this keeps "denied"; with no carriage return find gives npos and
    // the text stays whole.
    text = text.substr(0, text.find('\r'));
    texts[line.substr(0, tab)] += text + "\n";
  }
  return texts;
}

std::string UsersText(const std::string& users) {
  return users == "own" ? "users of their own" : "the login's user";
}

// Speed is left out here, because HostVerdict::Slow judges it apart from the problems.
std::vector<std::string> Problems(const HostReport& here, const HostReport& there) {
  std::vector<std::string> problems;
  if (there.version != here.version) {
    problems.push_back("contest " + there.version + " there, " + here.version + " here");
  }
  if (!there.sandbox_failure.empty()) {
    problems.push_back("the sandbox does not work there: " + there.sandbox_failure);
  }
  if (there.memory_limit != here.memory_limit) {
    problems.push_back("memory is limited by " + there.memory_limit + " there, by " +
                       here.memory_limit + " here");
  }
  if (there.users != here.users) {
    problems.push_back("programs run as " + UsersText(there.users) + " there, as " +
                       UsersText(here.users) + " here");
  }
  // Compared one way: with gcc and fpc here and gcc and g++ there, the one complaint is "no fpc
  // there", and the extra g++ does not matter.
  for (const std::string& tool : here.tools) {
    bool found = false;
    for (const std::string& other : there.tools) found = found || other == tool;
    if (!found) problems.push_back("no " + tool + " there");
  }
  return problems;
}

std::string SpeedText(double speed) {
  char text[64];
  std::snprintf(text, sizeof text, "speed %.2f of this machine's", speed);
  return text;
}

}  // namespace

// Without a report the speed is still 0 and measures nothing, so such a host is not called slow. A
// host much faster than this machine is, for the tolerance holds both ways.
bool HostVerdict::Slow() const {
  return Reached() && !WithinTolerance(speed);
}

LabCheck CheckLab(const std::vector<LabHost>& hosts, const LabConnections& connections,
                  const std::string& scratch) {
  LabCheck check;
  check.here = ThisHostReport();
  const std::string logins = InDirectory(scratch, "hosts");
  std::string why;
  // No cores are passed, since the hosts have yet to report them; a count given in the list still
  // goes into the file.
  if (const int error = WriteNewFile(logins, SshloginFile(hosts, {}), 0644); error != 0) {
    check.failure = ErrorText(logins, error);
    return check;
  }
  process::Launch launch;
  launch.argv = connections.Parallel();
  // With --nonall parallel runs the one command once on each host, and --tag puts the host's name
  // and a tab before each line, which ByTag relies on.
  for (const char* word : {"--nonall", "--tag", "--sshloginfile"}) launch.argv.push_back(word);
  launch.argv.push_back(logins);
  // Under --nonall this is how many hosts are asked at a time, so the calibrations run side by
  // side and not one after another.
  launch.argv.push_back("-j");
  launch.argv.push_back(std::to_string(hosts.size()));
  launch.argv.push_back("contest host-check");
  launch.search_path = true;
  launch.errors = process::Sink::kCapture;
  // Bounds the whole probe, as a host that takes the connection and then hangs would otherwise
  // hold it up.
  launch.timeout = std::chrono::minutes(2);
  const process::Result probe = process::RunProcess(launch);
  // Other bad ends are let through: parallel also exits with an error when a single host fails,
  // and the reports of the rest still count.
  if (probe.end == process::Result::End::kNotStarted) {
    check.failure =
        "GNU parallel cannot be started (Debian's parallel): " + probe.start_step + " failed";
    return check;
  }
  const std::map<std::string, std::string> reports = ByTag(probe.output);
  const std::map<std::string, std::string> errors = ByTag(probe.errors);
  for (const LabHost& host : hosts) {
    HostVerdict& verdict = check.hosts.emplace_back();
    verdict.host = host;
    auto report = reports.find(host.name);
    auto error = errors.find(host.name);
    std::string first_error = error == errors.end() ? "" : error->second;
    first_error = first_error.substr(0, first_error.find('\n'));
    if (report != reports.end()) verdict.report = ParseHostReport(report->second, why);
    // A report that does not parse ends here as well, shown with the host's first line of error
    // output when there is one.
    if (!verdict.report) {
      verdict.unreachable =
          first_error.empty() ? "no report from contest host-check there" : first_error;
      continue;
    }
    verdict.problems = Problems(check.here, *verdict.report);
    // This machine's time goes over the host's: 30000 here and 40000 there is a speed of 0.75.
    verdict.speed =
        SpeedRatio(check.here.calibration_microseconds, verdict.report->calibration_microseconds);
  }
  return check;
}

std::string VerdictLine(const HostVerdict& verdict) {
  const std::string& name = verdict.host.name;
  if (!verdict.Reached()) return name + ": cannot be reached: " + verdict.unreachable;
  const std::string speed = SpeedText(verdict.speed);
  if (verdict.Fit()) {
    return name + ": ready: " + speed + ", " + std::to_string(verdict.report->cores) + " cores";
  }
  std::string line = name + ": not ready: ";
  for (const std::string& problem : verdict.problems) line += problem + "; ";
  // Cuts the "; " after the last problem; when the speed is at fault too, its text follows
  // instead.
  if (!verdict.Slow()) return line.substr(0, line.size() - 2);
  return line + speed + ", more than " + std::to_string(static_cast<int>(kSpeedTolerance * 100)) +
         "% off (contest run takes it only with --allow-slow-hosts)";
}

int RunLabCheck(const std::string& hosts) {
  std::string why;
  std::optional<std::vector<LabHost>> list = ReadHostList(hosts, why);
  if (!list) {
    std::cerr << "contest check: " << why << "\n";
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "contest-hosts-XXXXXX").string();
  // mkdtemp writes the name it made over the X's, so from here on pattern is the directory's path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "contest check: cannot make a directory for parallel's files\n";
    return 2;
  }
  LabCheck check;
  {
    // Lives in a block of its own so that its destructor runs before the directory is removed: it
    // finds the connections to end by their sockets, which lie there unless the path was too long.
    const LabConnections connections(pattern);
    check = CheckLab(*list, connections, pattern);
  }
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
  if (!check.failure.empty()) {
    std::cerr << "contest check: " << check.failure << "\n";
    return 2;
  }
  std::cout << "\nHosts:\n";
  bool all = true;
  for (const HostVerdict& verdict : check.hosts) {
    std::cout << "  " << VerdictLine(verdict) << "\n";
    all = all && verdict.Fit();
  }
  std::cout << std::flush;
  return all ? 0 : 1;
}

}  // namespace contest
