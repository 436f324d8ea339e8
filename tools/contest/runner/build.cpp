/*
 * Turns contestants' sources into programs, with the checks first: the contest, the directories,
 * their locks, the sandbox and the compilers can each end the build with 2 before any source is
 * compiled. The pool's slots then compile in parallel, each job writing only the element of the
 * results that has its source's index, so the jobs need no lock among themselves. Printing waits
 * until RunParallel returns, which keeps the lines in the order of the sources however the
 * compiles finish. A signal replaces those lines and the summary with a list of what was left
 * unbuilt.
 */
#include "tools/contest/runner/build.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>

#include "tools/contest/files/description.h"
#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_copy.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/files/interrupt.h"
#include "tools/contest/files/parallel.h"
#include "tools/contest/files/work_places.h"
#include "tools/contest/runner/compiler_check.h"
#include "tools/contest/runner/run_config.h"
#include "tools/contest/runner/sandbox.h"
#include "tools/contest/runner/sandbox_pool.h"
#include "tools/contest/runner/source_names.h"
#include "tools/contest/runner/work_lock.h"
#include "tools/process/process.h"

namespace contest {

namespace {

// 16 MiB; Compile's message spells the number out, so the two change together, as do the next cap
// and its "1 MiB".
constexpr std::uint64_t kSourceCap = 16ull << 20;
constexpr std::uint64_t kLogCap = 1ull << 20;

struct Built {
  std::string line;  // for standard output
  bool ok = false;
  bool interrupted = false;  // stopped by Ctrl-C or SIGTERM: nothing kept, nothing to say
};

// A name as a compile command's operand: one that begins with '-' would be read as an option.
std::string AsOperand(const std::string& name) {
  return name.front() == '-' ? "./" + name : name;
}

// Compiles one source in a new box and copies either the program or the compiler's messages back
// out. The command is given a copy of the source in the box, and what it makes comes back through
// copies with a size cap, since the contestant's source decides how much that is.
Built Compile(const Source& source, const RunConfig& config, const SandboxPool::Lease& lease) {
  const std::string source_name = source.task + "." + source.language;
  const std::string program_name = source.task + ".exe";
  const std::string where = source.work_dir + ": " + source_name + ": ";
  const std::string program = InDirectory(source.work_dir, program_name);
  const std::string log = InDirectory(source.work_dir, source.task + kCompileLogSuffix);
  Built built;
  std::string why;
  // The old program and log go first, so that however this compile ends, neither can be taken for
  // its result. If one cannot be removed, nothing is compiled.
  if (!RemoveIfPresent(program, why) || !RemoveIfPresent(log, why)) {
    built.line = where + why;
    return built;
  }
  const std::string box = lease.slot().NewBox(CompilerLimits()[Limit::kDisk], why);
  if (box.empty()) {
    built.line = where + why;
    return built;
  }
  const std::string messages = box + ".log";  // beside the box, out of the compiler's sight
  CopyResult copied = CopyUntrustedFile(InDirectory(source.work_dir, source_name),
                                        InDirectory(box, source_name), kSourceCap, 0644);
  if (!copied.copied) {
    built.line = where + (copied.too_large ? "larger than 16 MiB, not built" : copied.why);
  } else {
    SandboxRun run;
    run.box = box;
    run.command = {"/bin/sh", "-c", config.compile.at(source.language)};
    run.environment = BoxEnvironment();
    // The names reach the command as variables, not pasted into its text, so a command that quotes
    // them gets them whole. For task sum in C they are SOURCE=sum.c, PROGRAM=sum.exe and TASK=sum.
    run.environment.insert(run.environment.end(),
                           {"SOURCE=" + AsOperand(source_name),
                            "PROGRAM=" + AsOperand(program_name), "TASK=" + source.task});
    run.output_file = messages;
    run.errors_to_output = true;
    run.cpu = lease.cpu();
    run.limits = CompilerLimits();
    SandboxOutcome outcome = lease.slot().Run(run);
    const std::string made = InDirectory(box, program_name);
    // Asked before the outcome is looked at: a compiler cut short by the stop would otherwise be
    // put down as a source that does not compile.
    if (process::StopRequested()) {
      built.interrupted = true;
    } else if (outcome.end == SandboxOutcome::End::kFailed) {
      built.line = where + "the sandbox failed: " + outcome.failure;
    } else if (outcome.end == SandboxOutcome::End::kExited && outcome.exit_code == 0 &&
               IsPlainFile(made)) {
      // Only a plain file is taken, and only after exit code 0; `ok` then depends on the copy, so
      // a program over the cap counts as not built.
      CopyResult result = CopyUntrustedFile(made, program, kProgramCap, 0755);
      built.ok = result.copied;
      const std::string too_large =
          program_name + " larger than " + std::to_string(kProgramCapMiB) + " MiB, not kept";
      built.line = where + (result.copied      ? "built " + program_name
                            : result.too_large ? too_large
                                               : result.why);
    } else {
      // An exit code of 0 without a plain file of the program's name ends here too, as does a
      // compiler that did not exit normally, so the log may hold no error.
      CopyResult result = CopyUntrustedFile(messages, log, kLogCap, 0644);
      if (result.too_large) {
        // The first MiB tells the story; the rest is the same error again.
        WriteNewFile(log, "(the compiler's messages were longer than 1 MiB)\n", 0644);
      }
      built.line = where + "does not compile, see " + log;
    }
  }
  RemoveIfPresent(messages);
  // A box left behind makes the source count as failed, and the build end with 1, even when its
  // program was copied out.
  if (!lease.slot().RemoveBox(box, why)) {
    built.line += "; the box was not removed: " + why;
    built.ok = false;
  }
  return built;
}

// Each source's line, what was not built and the summary, on standard output: 0 when every
// source was built, else 1.
int Report(const std::vector<Built>& results, const std::vector<Skipped>& skipped) {
  int built = 0;
  for (const Built& result : results) {
    std::cout << result.line << "\n";
    built += result.ok ? 1 : 0;
  }
  int not_tried = 0;
  for (const Skipped& source : skipped) {
    std::cout << source.line << "\n";
    // One skipped line can stand for several sources, so their number is added, not the number of
    // lines.
    not_tried += source.sources;
  }
  // Whatever was not built counts as failed: 5 results with 3 built give "Built 3 sources, 2
  // failed".
  const int failed = static_cast<int>(results.size()) - built;
  std::cout << "Built " << built << (built == 1 ? " source, " : " sources, ") << failed
            << " failed, " << not_tried << " skipped." << std::endl;
  return failed == 0 && not_tried == 0 ? 0 : 1;
}

// What --contest names: its run.conf's commands and verseny.dat's tasks; without it the
// default commands and no tasks.
struct BuildContest {
  std::optional<ContestDescription> description;
  RunConfig config = DefaultRunConfig();
};

// Nothing after a complaint.
std::optional<BuildContest> ReadBuildContest(const std::string& contest_dir) {
  BuildContest contest;
  if (contest_dir.empty()) return contest;
  contest.description = ReadContestDescription(std::filesystem::absolute(contest_dir).string());
  if (contest.description->error) {
    std::cerr << "contest build: " << DescribeDescriptionError(*contest.description->error)
              << ", so nothing was built\n";
    return std::nullopt;
  }
  RunConfigError error;
  std::optional<RunConfig> config = ReadRunConfig(*contest.description, error);
  if (!config) {
    std::cerr << "contest build: " << error.Text() << "\n";
    return std::nullopt;
  }
  contest.config = std::move(*config);
  return contest;
}

// Every working directory there, and none the jury's.
bool CheckPlaces(const std::vector<std::string>& work_dirs, const BuildContest& contest) {
  for (const std::string& work_dir : work_dirs) {
    if (!IsDirectory(work_dir)) {
      std::cerr << "contest build: " << work_dir << ": not a directory\n";
      return false;
    }
  }
  return contest.description ? CheckWorkDirs("build", work_dirs, *contest.description)
                             : CheckWorkDirs("build", work_dirs);
}

// After Ctrl-C or SIGTERM: the sources not built, and 128 + the signal.
int Interrupted(int signal, const std::vector<Source>& sources, const std::vector<Built>& results) {
  std::cerr << "contest build: interrupted (signal " << signal << "); these were not built:\n";
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // Sources that were finished before the signal are left out, whether built or failed; the
    // programs already copied out stay.
    if (!results[i].interrupted) continue;
    std::cerr << "  " << sources[i].work_dir << " " << sources[i].task << "." << sources[i].language
              << "\n";
  }
  // Ctrl-C is signal 2 and gives 130; SIGTERM is 15 and gives 143.
  return 128 + signal;
}

}  // namespace

int CompilesAtOnce(int asked, std::uint64_t machine_memory) {
  // Rounded down to whole compiles: at 2 GiB each, 23.5 GiB holds 11, so 15 asked become 11, while
  // 1 GiB holds 0, which the clamp lifts to 1. `asked` must be at least 1, because std::clamp
  // needs a lower bound that is not above the upper one.
  const std::uint64_t fit = machine_memory / CompilerLimits()[Limit::kMemory];
  return static_cast<int>(std::clamp<std::uint64_t>(fit, 1, static_cast<std::uint64_t>(asked)));
}

std::uint64_t MachineMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for what it cannot tell. The largest number then stands for an unknown size,
  // and CompilesAtOnce leaves the count as asked.
  return pages > 0 && page_size > 0
             ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size)
             : UINT64_MAX;
}

int RunBuild(const BuildOptions& options) {
  const std::optional<BuildContest> contest = ReadBuildContest(options.contest_dir);
  if (!contest || !CheckPlaces(options.work_dirs, *contest)) return 2;
  // Kept in a local until the function returns, so the locks cover the listing of the sources, the
  // compiles and the report.
  const std::optional<WorkLocks> locks = WorkLocks::Take("build", options.work_dirs, std::nullopt);
  if (!locks) return 2;
  std::string why;
  if (!SandboxWorks(why)) {
    std::cerr << "contest build: the sandbox does not work here: " << why << "\n";
    return 2;
  }
  const std::vector<TaskEntry> no_tasks;
  const std::vector<TaskEntry>& tasks =
      contest->description ? contest->description->tasks : no_tasks;
  std::vector<Skipped> skipped;
  std::vector<Source> sources;
  for (const std::string& work_dir : options.work_dirs) {
    // The same config goes on to the compiles, where compile.at() throws for a language that has
    // no command.
    std::vector<Source> found = FindSources(work_dir, contest->config, tasks, skipped);
    sources.insert(sources.end(), found.begin(), found.end());
  }
  SandboxPool pool(CompilesAtOnce(options.workers, MachineMemory()));
  if (!pool.ok()) {
    std::cerr << "contest build: " << pool.failure() << "\n";
    return 2;
  }
  std::set<std::string> languages;
  for (const Source& source : sources) languages.insert(source.language);
  // This lease lasts only for the if statement, so it is over before the compiles take theirs.
  if (const SandboxPool::Lease lease = pool.Acquire();
      !CompilersInstalled(languages, contest->config, lease.slot(), lease.cpu())) {
    return 2;
  }
  std::vector<Built> results(sources.size());
  InterruptStop interrupt;
  RunParallel(
      sources.size(), pool.size(),
      [&](std::size_t i) {
        // Jobs that start after the stop only mark their source, which is how it gets into the
        // list of those not built.
        if (process::StopRequested()) {
          results[i].interrupted = true;
          return;
        }
        const SandboxPool::Lease lease = pool.Acquire();
        results[i] = Compile(sources[i], contest->config, lease);
      },
      "building");
  if (interrupt.Signal() != 0) return Interrupted(interrupt.Signal(), sources, results);
  return Report(results, skipped);
}

}  // namespace contest
