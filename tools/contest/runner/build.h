// contest build: every contestant's source, TASK.<language> for a language of the compile map
// (run_config.h), compiled in the sandbox into TASK.exe beside it. A source that does not
// compile leaves no TASK.exe and the compiler's messages in TASK.compile.log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace contest {

inline constexpr const char* kCompileLogSuffix = ".compile.log";

struct BuildOptions {
  std::vector<std::string> work_dirs;
  std::string contest_dir;  // its run.conf gives the commands; empty: the defaults
  int workers = 1;
};

// As many compiles at once as asked, and no more than the machine's memory holds at a
// compiler's limit each (a source can make its compiler use all of it); at least one.
int CompilesAtOnce(int asked, std::uint64_t machine_memory);
std::uint64_t MachineMemory();

// 0 when every source compiled, 1 when some did not (each listed), 2 when nothing could be
// done (a wrong run.conf, a directory that is missing, a sandbox that does not work here).
int RunBuild(const BuildOptions& options);

}  // namespace contest
