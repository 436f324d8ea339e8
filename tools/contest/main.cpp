// contest: the jury's tool around the checker programs. See docs/contest-tool.md.
//
// Every subcommand is one entry of kCommands: its operands, options, help text, exit codes and
// the function that runs it. `contest --help` and `contest COMMAND --help` print these texts,
// which are also the source of the manual page.
#include <optional>
#include <string>
#include <vector>

#include "tools/contest/check.h"
#include "tools/contest/command_line.h"
#include "tools/contest/grade.h"
#include "tools/contest/parallel.h"
#include "tools/contest/run_commands.h"

namespace {

using contest::Command;
using contest::Invocation;

// Shared by check and grade. The default promised here is the DefaultWorkers() call in Jobs, so
// the text and that call must change together.
const contest::Option kJobsOption = {
    "jobs", 'j', "N", "run N checker programs at a time (default: the number of cores)"};
// Shared by grade and standings; the default named here is the "." that GradeOrCollect fills in
// when the option is absent.
const contest::Option kOutputOption = {
    "output", 0, "DIR",
    "write standings.csv and standings.html into DIR, created if missing (default: the "
    "current directory)"};
const contest::Option kTitleOption = {"title", 0, "TEXT",
                                      "the contest's name, shown at the top of the standings page"};

// The value of -j, or the number of cores; empty after a complaint.
std::optional<int> Jobs(const Invocation& invocation) {
  // The lookup uses the option's own long_name, so renaming the option in its definition cannot
  // leave this call asking for the old name.
  std::optional<std::string> text = invocation.Value(kJobsOption.long_name);
  if (!text) return contest::DefaultWorkers();
  std::optional<int> jobs = contest::ParseJobCount(*text);
  // `jobs` is still empty after the complaint, and returning it so is what tells the caller to end
  // with kUsageExit. An absent -j never gets here, as it returned the default above.
  if (!jobs) invocation.Refuse("-j takes a number of jobs from 1 to 9999, not `" + *text + "`");
  return jobs;
}

// The job count is settled before RunCheck is called, so a bad -j ends the command before any
// checking begins.
int Check(const Invocation& invocation) {
  std::optional<int> jobs = Jobs(invocation);
  if (!jobs) return contest::kUsageExit;
  // Operand 0 is read without a test of its own and relies on min_operands = 1 in the check entry.
  // The reference directory is passed on as an optional, empty when --reference was not given.
  return contest::RunCheck({invocation.operands()[0], invocation.Value("reference"), *jobs});
}

// The common body of grade and standings: both fill the same GradeOptions and call RunGrade, and
// run_jobs decides whether checkers are started or earlier results are collected. Any option added
// here for one command alone needs the same kind of guard as -j.
int GradeOrCollect(const Invocation& invocation, bool run_jobs) {
  contest::GradeOptions options;
  options.command = run_jobs ? "grade" : "standings";
  // The standings entry does not list -j among its options, so the job count is asked for only
  // when jobs will run; otherwise `workers` keeps the default that GradeOptions gives it.
  if (run_jobs) {
    std::optional<int> jobs = Jobs(invocation);
    if (!jobs) return contest::kUsageExit;
    options.workers = *jobs;
  }
  const std::vector<std::string>& operands = invocation.operands();
  options.contest_dir = operands[0];
  // The first operand is the contest directory and the rest are working directories: C A B gives
  // contest_dir C and work_dirs A, B. The entries' min_operands = 2 is what ensures at least one
  // working directory, and also keeps begin() + 1 within the vector.
  options.work_dirs.assign(operands.begin() + 1, operands.end());
  options.output_dir = invocation.Value(kOutputOption.long_name).value_or(".");
  // An absent --title and an empty one both become an empty string, so RunGrade cannot tell them
  // apart.
  options.title = invocation.Value(kTitleOption.long_name).value_or("");
  options.run_jobs = run_jobs;
  return contest::RunGrade(options);
}

// A command's run function takes the invocation alone, so this wrapper and the next one each fix
// the run_jobs flag for their table entry.
int Grade(const Invocation& invocation) {
  return GradeOrCollect(invocation, true);
}

// Passing false means no checker is started: the standings come from what earlier jobs left in the
// working directories.
int Standings(const Invocation& invocation) {
  return GradeOrCollect(invocation, false);
}

// The three operands are contest directory, task and working directory, in the order of the
// entry's operands text. Reading them by index relies on min_operands and max_operands both being
// 3.
int Job(const Invocation& invocation) {
  const std::vector<std::string>& operands = invocation.operands();
  return contest::RunSingleJob(operands[0], operands[1], operands[2]);
}

// Used as it stands by standings and, with one more entry, by grade. It must stay above kCommands:
// globals of one source file are initialised in the order they are defined, and the table copies
// this vector while it is being built.
const std::vector<contest::ExitCode> kStandingsExits = {
    {0,
     "every task was graded in every working directory, and no test met a missing jury or "
     "runner file"},
    {1,
     "some tasks were not graded (listed on standard error and on the page); the standings "
     "are written all the same"},
    {2,
     "nothing was graded: a wrong command line, a working directory that does not exist, a "
     "verseny.dat that every checker would stop on, or standings that cannot be written"},
    {3,
     "every task was graded, but some tests met a missing jury or runner file (messages "
     "that begin with \"TEST ERROR\") or a run the runner could not make"},
};

// Grading can also be stopped by Ctrl-C or SIGTERM.
std::vector<contest::ExitCode> GradeExits() {
  // Works on a copy, so the stop codes do not appear in the help of standings. The codes follow
  // the shell's habit of 128 plus the signal number: 130 is 128 + 2 for SIGINT, 143 is 128 + 15
  // for SIGTERM.
  std::vector<contest::ExitCode> exits = kStandingsExits;
  exits.push_back({130,
                   "stopped by Ctrl-C (143: by SIGTERM): no standings written, the jobs "
                   "that did not finish listed on standard error"});
  return exits;
}

// The operand limits are more than help text: the run functions index operands() directly, so
// lowering a min_operands means changing its function too. An option has to be listed in its
// command's entry as well as read in the function. The designated initialisers must keep the order
// in which Command declares its fields. The last three entries come from functions in
// run_commands.cpp, called while this table is initialised, before main begins.
const Command kCommands[] = {
    {
        .name = "check",
        .operands = "CONTEST_DIR",
        .min_operands = 1,
        .max_operands = 1,
        .summary = "check a contest directory before grading",
        .description =
            "Reads verseny.dat as the checkers read it, finds each task's installed checker\n"
            "and names it with its version by the identity compiled into it, looks for every\n"
            "jury file and makes a dry run of every test with an empty output, then lists\n"
            "every problem found. With --reference it also grades a directory of reference\n"
            "outputs and lists every question that does not earn its maximum.\n",
        .options = {kJobsOption,
                    {"reference", 0, "DIR",
                     "grade the reference outputs in DIR, laid out as a working directory, and "
                     "report every question that earns less than its maximum"}},
        .exit_codes = {{0, "the contest is clean"},
                       {1, "the report lists problems"},
                       {2,
                        "the command line is wrong, or names a directory that does not "
                        "exist"}},
        .run = Check,
    },
    {
        .name = "grade",
        .operands = "CONTEST_DIR WORKDIR...",
        .min_operands = 2,
        .max_operands = Command::kAnyNumber,
        .summary = "grade working directories and write the standings",
        .description =
            "Runs every task's checker in every working directory, a job per pair, several\n"
            "at a time, then writes standings.csv and standings.html. A question earns its\n"
            "points from the grade file times its maximum from verseny.dat. Ends with a\n"
            "summary of the jury and runner problems met.\n",
        .options = {kJobsOption, kOutputOption, kTitleOption},
        .exit_codes = GradeExits(),
        .run = Grade,
    },
    {
        .name = "job",
        .operands = "CONTEST_DIR TASK WORKDIR",
        .min_operands = 3,
        .max_operands = 3,
        .summary = "grade one task in one working directory",
        .description =
            "Exactly what grade runs for one pair, for spreading the work over hosts. TASK\n"
            "may be given in any letter case. Prints nothing when the task was graded.\n",
        .options = {},
        .exit_codes = {{0, "the task was graded"},
                       {1,
                        "the task was not graded; the reason is on standard error and in "
                        "TASK.grd.failed"},
                       {2, "the command line is wrong, or names no task or directory"},
                       {130, "stopped by Ctrl-C (143: by SIGTERM) before the checker ended"}},
        .run = Job,
    },
    {
        .name = "standings",
        .operands = "CONTEST_DIR WORKDIR...",
        .min_operands = 2,
        .max_operands = Command::kAnyNumber,
        .summary = "write the standings from the grade files already there",
        .description =
            "Collects what earlier jobs left in the working directories, without running\n"
            "anything, and writes the standings grade would have written.\n",
        .options = {kOutputOption, kTitleOption},
        .exit_codes = kStandingsExits,
        .run = Standings,
    },
    contest::BuildCommand(),
    contest::RunCommand(),
    contest::RunJobCommand(),
};

// Stands after kCommands because it refers to it. GRADING_DOC_DIR is joined to the string literals
// around it, so the build must define it as a quoted string literal. The exit codes here are a
// summary over all commands; a change to one command's codes may need a change here as well.
const contest::Tool kTool = {
    .name = "contest",
    .version = GRADING_VERSION,
    .summary = "The jury's tool around the checker programs.",
    .description =
        "A contest directory holds verseny.dat, the jury's test files and a checker\n"
        "installed under each task's name; a working directory holds one contestant's\n"
        "outputs and time records. Operands that begin with a dash follow --.\n",
    .commands = kCommands,
    .exit_codes = {{0, "the command succeeded"},
                   {1, "the command did its work and found problems, which it lists"},
                   {2, "the command line is wrong, or the command could not start its work"},
                   {3,
                    "grade and standings: graded, but some tests met a missing jury or "
                    "runner file"}},
    // The manual page is made from this help, so it names the installed documentation too.
    .files = {{"PREFIX/" GRADING_DOC_DIR "/",
               "the documentation (PREFIX is the directory that holds bin/contest): "
               "README.md (the checkers, their messages and exit codes), docs/contest-tool.md "
               "(this tool, command by command), docs/running.md (running the contestants' "
               "programs) and docs/messages.md (every message a checker gives)"}},
};

}  // namespace

// What RunCommandLine returns becomes the exit code of the process, so the codes documented in the
// tables above depend on the run functions returning them.
int main(int argc, char** argv) {
  return contest::RunCommandLine(kTool, argc, argv);
}
