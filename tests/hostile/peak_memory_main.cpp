// Starts a program as the child of this small process and writes the child's peak resident
// memory, in KiB, to REPORT_FILE. A child forked straight from the large test process would
// carry that process's memory in its peak: the kernel keeps the highest mark of the memory a
// process held before exec. Exits with the child's exit code, or 128 + the signal that ended it.
//   usage: hostile_peak_memory REPORT_FILE PROGRAM
#include <cstdio>

#include "tools/process/process.h"

int main(int argc, char** argv) {
  if (argc != 3) return 125;
  process::Launch launch;
  launch.argv = {argv[2]};
  launch.inherit_input = true;
  launch.output = process::Sink::kInherit;
  launch.errors = process::Sink::kInherit;
  // The supervisor's timeout kills this process's group; the program's own group goes with it.
  launch.die_with_parent = true;
  process::Result result = process::RunProcess(launch);
  if (result.end == process::Result::End::kNotStarted) return 126;
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) return 125;
  std::fprintf(report, "%lld\n", static_cast<long long>(result.peak_rss_kib));
  if (std::fclose(report) != 0) return 125;
  return result.ShellStatus();
}
