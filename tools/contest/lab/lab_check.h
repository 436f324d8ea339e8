// The jury's look at the hosts of a lab before spreading runs over them: `contest host-check`
// run on each host at once through parallel, each report compared with this machine's own.
// A host is fit when its tool is this version, its sandbox works and holds the limits as this
// machine's does, it has the languages' programs this machine has, and its speed is within the
// tolerance of this machine's (calibration.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/contest/lab/host_list.h"
#include "tools/contest/lab/host_report.h"
#include "tools/contest/lab/lab_ssh.h"

namespace contest {

struct HostVerdict {
  LabHost host;
  std::optional<HostReport> report;   // empty: the host gave none
  std::string unreachable;            // then why
  std::vector<std::string> problems;  // what else than its speed makes it unfit
  double speed = 0;                   // against this machine's, with a report

  bool Reached() const { return report.has_value(); }
  bool Slow() const;
  bool Fit() const { return Reached() && problems.empty() && !Slow(); }
};

struct LabCheck {
  HostReport here;
  std::vector<HostVerdict> hosts;  // in the order of the list
  std::string failure;             // when parallel could not be run at all
};

// Reports this machine, then asks every host; `scratch` is a directory for parallel's files.
LabCheck CheckLab(const std::vector<LabHost>& hosts, const LabConnections& connections,
                  const std::string& scratch);

// "HOST: ready: speed 1.02 of this machine's, 15 cores", or what is wrong with it.
std::string VerdictLine(const HostVerdict& verdict);

// contest check --hosts: every host's line after a heading; 0 when every host is fit, 1 when
// some are not, 2 when the list cannot be read or parallel cannot be run.
int RunLabCheck(const std::string& hosts);

}  // namespace contest
