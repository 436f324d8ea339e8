/*
 * Defines the build, run and run-job commands: for each, a function that returns its table entry
 * and a function that carries it out. The latter turns the invocation into options, refuses bad
 * values with kUsageExit before any work starts, and hands over to RunBuild, RunContest or
 * RunOneContestant. Option values are read by long name, so the names in the entries and those in
 * the functions must match.
 */
#include "tools/contest/run_commands.h"

#include "tools/contest/build.h"
#include "tools/contest/parallel.h"
#include "tools/contest/run_contest.h"

namespace contest {

namespace {

// Shared by build and run. The default stated here is the DefaultWorkers() call in Jobs below.
const Option kJobs = {"jobs", 'j', "N",
                      "run N programs at a time, each pinned to a core of its own (default and "
                      "most: the number of cores; -j 1 times most strictly)"};
// Shared by run and run-job, so both describe the modes alike. A new mode needs its word here, in
// Io and in Io's complaint.
const Option kIo = {"io", 0, "MODE",
                    "how programs read and write: `stdin` (default) gives the test input on "
                    "standard input and takes standard output; `files` gives TASK.be in the "
                    "current directory and takes TASK.ki from it"};

// Empty means the complaint has already been made, and the caller has only to return kUsageExit.
// Without -j the default is returned at once and nothing is parsed.
std::optional<int> Jobs(const Invocation& invocation) {
  std::optional<std::string> text = invocation.Value(kJobs.long_name);
  if (!text) return DefaultWorkers();
  std::optional<int> jobs = ParseJobCount(*text);
  if (!jobs) invocation.Refuse("-j takes a number of jobs from 1 to 9999, not `" + *text + "`");
  return jobs;
}

// An absent --io and an explicit `stdin` give the same mode. The match is exact, so `Files` is
// refused like any unknown word.
std::optional<IoMode> Io(const Invocation& invocation) {
  std::optional<std::string> mode = invocation.Value(kIo.long_name);
  if (!mode || *mode == "stdin") return IoMode::kStandard;
  if (*mode == "files") return IoMode::kFiles;
  invocation.Refuse("--io takes `stdin` or `files`, not `" + *mode + "`");
  return std::nullopt;
}

int Build(const Invocation& invocation) {
  std::optional<int> jobs = Jobs(invocation);
  if (!jobs) return kUsageExit;
  BuildOptions options;
  options.work_dirs = invocation.operands();
  // Without --contest the directory is an empty string, which is how RunBuild learns that none was
  // named.
  options.contest_dir = invocation.Value("contest").value_or("");
  options.workers = *jobs;
  return RunBuild(options);
}

// Operand 0 is the contest directory and the rest are working directories; the entry's
// min_operands = 2 is what makes reading operand 0 and starting at begin() + 1 valid.
int Run(const Invocation& invocation) {
  std::optional<int> jobs = Jobs(invocation);
  // Both options are read before either is tested, so a command line with a bad -j and a bad --io
  // has both values checked in one go.
  std::optional<IoMode> io = Io(invocation);
  if (!jobs || !io) return kUsageExit;
  RunOptions options;
  const std::vector<std::string>& operands = invocation.operands();
  options.contest_dir = operands[0];
  options.work_dirs.assign(operands.begin() + 1, operands.end());
  options.workers = *jobs;
  // Kept as an optional: empty means that no single task was asked for.
  options.task = invocation.Value("task");
  options.io = *io;
  options.grade = invocation.Has("grade");
  // These two options matter only to the standings, which are written with --grade. Refusing them
  // otherwise tells the user at once, before a long run that would leave no standings. A further
  // option that belongs to grading should join this list.
  for (const char* name : {"output", "title"}) {
    if (invocation.Has(name) && !options.grade) {
      return invocation.Refuse(std::string("--") + name + " goes with --grade");
    }
  }
  // Filled in whether or not --grade was given, and after the check above, which looks at what the
  // user typed and not at these defaults.
  options.output_dir = invocation.Value("output").value_or(".");
  options.title = invocation.Value("title").value_or("");
  return RunContest(options);
}

// Takes no -j, as there is a single pair to run. The three operands are read by index and rely on
// the entry's minimum and maximum of 3.
int RunJob(const Invocation& invocation) {
  std::optional<IoMode> io = Io(invocation);
  if (!io) return kUsageExit;
  const std::vector<std::string>& operands = invocation.operands();
  return RunOneContestant(operands[0], operands[1], operands[2], *io);
}

// A function, not a global: the tool's table of commands is built from these at start-up.
std::vector<ExitCode> RunExits() {
  return {
      {0, "every test of every program ran, whatever the programs did"},
      {1,
       "the runner could not run some tests (each listed on standard error; their time "
       "records say \"sandbox failure\")"},
      {2,
       "nothing was run: a wrong command line, a verseny.dat or run.conf that cannot be "
       "used, a working directory that does not exist, or a sandbox that does not work here"},
  };
}

}  // namespace

// Called while the command table in main.cpp is initialised, before main begins. The order of
// initialisation between source files is not fixed, so what this function and the two below read
// must not depend on a global that is set up at run time.
Command BuildCommand() {
  return {
      .name = "build",
      .operands = "WORKDIR...",
      .min_operands = 1,
      .max_operands = Command::kAnyNumber,
      .summary = "compile the contestants' sources into TASK.exe, in the sandbox",
      .description =
          "Compiles every TASK.c, TASK.cpp, TASK.pas and TASK.py in each working directory\n"
          "into TASK.exe beside it, in the same sandbox as the runs: the compiler sees\n"
          "nothing of the contest directory. A source that does not compile leaves no\n"
          "TASK.exe and the compiler's messages in TASK.compile.log. The commands are\n"
          "those of docs/running.md unless the contest's run.conf changes them.\n",
      .options = {kJobs,
                  {"contest", 0, "CONTEST_DIR",
                   "take the compile commands from CONTEST_DIR/run.conf"}},
      .exit_codes = {{0, "every source compiled"},
                     {1, "some sources did not compile (each listed)"},
                     {2,
                      "nothing was built: a wrong command line or run.conf, a working "
                      "directory that does not exist, or a sandbox that does not work here"}},
      .run = Build,
  };
}

// `grade` has an empty value name because it is a plain switch, and Run asks for it with Has
// instead of Value. The other options added here are listed by literal names that Run repeats.
Command RunCommand() {
  return {
      .name = "run",
      .operands = "CONTEST_DIR WORKDIR...",
      .min_operands = 2,
      .max_operands = Command::kAnyNumber,
      .summary = "run the contestants' programs on every test, in the sandbox",
      .description =
          "Runs TASK.exe of each working directory once per test of each task of\n"
          "verseny.dat, in a fresh sandbox, and leaves TASK.ki<c> (the output, after a\n"
          "normal end) and TASK.st<c> (the time record) for the checkers. Prints one line\n"
          "per test. With --grade it then grades as contest grade does and, once every\n"
          "test ran, ends with contest grade's exit code.\n",
      .options = {kJobs,
                  {"task", 0, "NAME", "run this task only"},
                  kIo,
                  {"grade", 0, "",
                   "grade every working directory afterwards and write the "
                   "standings into the current directory"},
                  {"output", 0, "DIR",
                   "with --grade, write standings.csv and standings.html into DIR, created if "
                   "missing"},
                  {"title", 0, "TEXT",
                   "with --grade, the contest's name, shown at the top of the standings page"}},
      .exit_codes = RunExits(),
      .run = Run,
  };
}

// Shares kIo and RunExits with run, so the same mode words and exit codes hold when the pairs are
// spread over hosts one by one.
Command RunJobCommand() {
  return {
      .name = "run-job",
      .operands = "CONTEST_DIR TASK WORKDIR",
      .min_operands = 3,
      .max_operands = 3,
      .summary = "run one contestant's program for one task, in the sandbox",
      .description = "Exactly what run does for one pair, for spreading the work over hosts.\n",
      .options = {kIo},
      .exit_codes = RunExits(),
      .run = RunJob,
  };
}

}  // namespace contest
