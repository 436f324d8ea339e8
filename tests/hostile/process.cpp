/*
 * Turns one run of a checker into a process launch, and what came of it into a RunOutcome. When
 * memory is measured, a helper program is launched in the checker's place and leaves the peak in a
 * temporary report file, which is read and deleted after the run.
 */
#include "process.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/process/process.h"

namespace hostile {

RunOutcome RunProgram(const std::filesystem::path& program, const std::filesystem::path& work,
                      const RunLimits& limits) {
  process::Launch launch;
  launch.argv = {program.string()};
  launch.work_dir = work.string();
  launch.errors = process::Sink::kInherit;
  launch.timeout = limits.timeout;
  if (limits.file_size) launch.limits.push_back({RLIMIT_FSIZE, *limits.file_size});
  std::string report;
  if (limits.measure_memory) {
    char pattern[] = "/tmp/hostile-peak-XXXXXX";
    int fd = ::mkstemp(pattern);
    // The default outcome has exit code -1, so a caller expecting 0 notices.
    if (fd < 0) return {};
    ::close(fd);
    report = pattern;
    launch.argv = {HOSTILE_PEAK_MEMORY_PROGRAM, report, program.string()};
  }
  process::Result result = process::RunProcess(launch);

  RunOutcome outcome;
  outcome.exit_code = result.ShellStatus();
  outcome.timed_out = result.end == process::Result::End::kTimedOut;
  outcome.console = std::move(result.output);
  outcome.seconds = std::chrono::duration<double>(result.wall).count();
  if (limits.measure_memory) {
    std::ifstream in(report);
    std::uint64_t kib = 0;
    // If the helper was killed before reporting, the file is empty and the peak stays 0.
    if (in >> kib) outcome.peak_rss_bytes = kib * 1024;
    ::unlink(report.c_str());
  }
  return outcome;
}

}  // namespace hostile
