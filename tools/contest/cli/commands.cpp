/*
 * Builds, as static data, the table that drives the command line: for every subcommand its operand
 * counts, options, help text, exit codes and the function of contest::entries that carries it out.
 * Options and exit codes that several commands share stand once, ahead of the table; a command for
 * which an option means something else declares its own under the same name. The table and the
 * entries meet in strings and positions: an entry asks its Invocation for an option by the name
 * given here and takes operands by index. A renamed option or a changed operand count therefore
 * needs a change in entries.cpp too.
 */
#include "tools/contest/cli/commands.h"

#include <string>
#include <vector>

#include "tools/contest/cli/entries.h"
#include "tools/contest/runner/run_config.h"

namespace contest {

namespace {

// Taken by check and grade, whose jobs are checkers. Jobs() in entries.cpp looks it up as `jobs`,
// accepts 1 to 9999 and falls back on DefaultWorkers(), so the default promised in this text is
// decided there.
const Option kJobsOption = {"jobs", 'j', "N",
                            "run N checker programs at a time (default: the number of cores)"};
// Shared by grade and standings. The default named here is the `.` that GradeOrCollect puts in
// when the option is absent, so the two must change together. The 0 stands where kJobsOption has
// its letter: there is no short form. run and status declare an `output` of their own, since run
// takes it only with --grade and status just names the directory in the commands it prints.
const Option kOutputOption = {
    "output", 0, "DIR",
    "write standings.csv and standings.html into DIR, created if missing (default: the "
    "current directory)"};
// Without it GradeOrCollect passes an empty title on to RunGrade. run words its own `title`,
// because entries::Run refuses it unless --grade is there.
const Option kTitleOption = {"title", 0, "TEXT",
                             "the contest's name, shown at the top of the standings page"};
// The empty value name goes with a plain switch, which the entries read with Has() and not with
// Value(). The `force` of run reaches further than this one: entries::Run copies it into the
// grading that follows, so one switch repeats both the tests and the grades.
const Option kGradeForceOption = {
    "force", 0, "", "grade every pair named again, also those whose record says up to date"};
// Without it the entry hands on an empty optional, not an empty name, and every task is graded.
// Naming a task does not shrink the standings: with tasks A and B graded into DIR earlier, `--task
// A` grades A and B stays in them.
const Option kGradeTaskOption = {
    "task", 0, "NAME",
    "grade this task only; the standings keep every task graded into DIR before"};

// The same name and letter as kJobsOption, so Jobs() reads either one, but worded for build and
// run, where each program has a core to itself. With run --hosts the number counts the jobs on
// each host instead.
const Option kRunJobsOption = {
    "jobs", 'j', "N",
    "run N programs at a time, each pinned to a core of its own (default and "
    "most: the number of cores; -j 1 times most strictly)"};
// Shared by run and run-job. Io() in entries.cpp turns the two words into IoMode values and
// refuses others, so a new mode has to be added there as well as here. Leaving the option out is
// not the same as `stdin`: the entry then passes an empty optional, which leaves the choice to
// run.conf, task by task.
const Option kIoOption = {"io", 0, "MODE",
                          "how programs read and write: `stdin` gives the test input on standard "
                          "input and takes standard output; `files` gives TASK.be in the current "
                          "directory and takes TASK.ki from it (default: run.conf's io of each "
                          "task, else `stdin`)"};

// standings lists these as they are, grade with one more from GradeExits(). 1 and 3 differ in
// whether every task got its grade: 3 requires that, so one ungraded task beside one test with a
// missing jury file is a 1. run --grade can end with these codes as well, because entries::Run
// returns the code of RunGrade when its own runs gave 0.
const std::vector<ExitCode> kStandingsExits = {
    {0,
     "every task was graded in every working directory, and no test met a missing jury or "
     "runner file"},
    {1,
     "some tasks were not graded, or their results are out of date and not summed (listed on "
     "standard error with the commands that bring them up to date, and on the page); the "
     "standings are written all the same"},
    {2,
     "nothing was graded: a wrong command line, a working directory that does not exist, a "
     "verseny.dat that every checker would stop on, or standings that cannot be written"},
    {3,
     "every task was graded, but some tests met a missing jury or runner file (messages "
     "that begin with \"TEST ERROR\") or a run the runner could not make"},
};

// Grading can also be stopped by Ctrl-C or SIGTERM.
std::vector<ExitCode> GradeExits() {
  // A copy, because standings lists the shared vector too and the entry added below must not show
  // up in its help.
  std::vector<ExitCode> exits = kStandingsExits;
  // By the shells' convention an end by signal is 128 plus the signal's number: Ctrl-C sends
  // SIGINT, 2, which gives 130, and SIGTERM is 15, which gives 143. One entry covers both, with
  // 143 named in its text, as in the job command.
  exits.push_back({130,
                   "stopped by Ctrl-C (143: by SIGTERM): no standings written, the jobs "
                   "that did not finish listed on standard error"});
  return exits;
}

// The build's description names the sources of every language of the compile map.
const std::string& BuildDescription() {
  // Static because the function returns a reference, which has to outlive the call; the text is
  // put together once, on the first call. LanguageList supplies the source names at run time, so
  // the length of the text is not known here. That is why it has no line breaks of its own, where
  // the other descriptions are broken by hand, and goes through Paragraph.
  static const std::string description = Paragraph(
      "Compiles every " + LanguageList("TASK.", "and") +
      " in each working directory into TASK.exe beside it, in the same sandbox as the runs: "
      "the compiler sees nothing of the contest directory. A source that does not compile "
      "leaves no TASK.exe and the compiler's messages in TASK.compile.log. The commands are "
      "those of docs/running.md unless the contest's run.conf changes them. A file that looks "
      "like a source but is not built (a suffix in capitals or of another spelling, a source in "
      "a sub-folder, with --contest a task's name in other letters) is listed with the name to "
      "give it, and a summary ends the build.");
  return description;
}

// Shared by run and run-job. entries::Run depends on the order of these codes: with --grade, 0 and
// 1 go on to the grading, while anything above 1 ends the command, as nothing was run. A new code
// for a run that was partly done would have to respect that limit.
std::vector<ExitCode> RunExits() {
  // 0 speaks for the runner and not for the contestants: a program that crashes still counts as a
  // test that ran. 1 is kept for tests the runner itself could not make.
  return {
      {0, "every test of every program ran or was up to date, whatever the programs did"},
      {1,
       "the runner could not run some tests (each listed on standard error; their time "
       "records say \"sandbox failure\")"},
      {2,
       "nothing was run: a wrong command line, a verseny.dat or run.conf that cannot be "
       "used, a working directory that does not exist, is the jury's or another runner's, or a "
       "sandbox that does not work here"},
  };
}

}  // namespace

// Returns the same Tool on every call; it is built on the first one and stays valid until the
// program ends. Call it from main() onwards, not from the initialiser of a global in another
// source file: kStandingsExits above is a global vector too, and may not have been constructed by
// then.
const Tool& ContestTool() {
  // The operand counts are preconditions of the entries, which index operands() without a look at
  // its size. grade has a minimum of 2, so operands[0] is the contest directory and at least one
  // working directory follows; job has 3 and 3, matching operands[0] to operands[2]. C++ wants
  // designated initializers in the order in which the struct declares its fields, so a new command
  // has to keep the order seen here.
  static const Command commands[] = {
      {
          .name = "check",
          .operands = "CONTEST_DIR",
          .min_operands = 1,
          .max_operands = 1,
          .summary = "check a contest directory before grading",
          .description =
              "Reads verseny.dat as the checkers read it, finds each task's installed checker\n"
              "and names it with its version by the identity compiled into it, reads run.conf\n"
              "as contest run does and shows the limits of every task's runs, looks for every\n"
              "jury file and makes a dry run of every test with an empty output, then lists\n"
              "every problem found. It warns of jury files a checker reads other than they\n"
              "seem to mean, with the file, the line and what the checker will do. With\n"
              "--reference it also grades a directory of reference outputs and lists every\n"
              "question that does not earn its maximum, with the checker's message, its\n"
              "meaning and how the reference's run ended.\n",
          .options = {kJobsOption,
                      {"reference", 0, "DIR",
                       "grade the reference outputs in DIR, laid out as a working directory, and "
                       "report every question that earns less than its maximum"},
                      {"hosts", 0, "HOSTS",
                       "also check the hosts of a lab for contest run --hosts: the tool's version, "
                       "the sandbox, the languages' programs and each host's speed against this "
                       "machine's; HOSTS is an sshlogin file of GNU parallel or hosts separated "
                       "by commas"}},
          .exit_codes =
              {{0, "the contest is clean (and every host is ready); warnings alone leave it clean"},
               {1, "the report lists problems"},
               {2,
                "the command line is wrong, or names a directory that does not "
                "exist"}},
          .run = entries::Check,
      },
      {
          .name = "grade",
          .operands = "CONTEST_DIR WORKDIR...",
          .min_operands = 2,
          .max_operands = Command::kAnyNumber,
          .summary = "grade working directories and write the standings",
          .description =
              "Runs every task's checker in every working directory, a job per pair, several\n"
              "at a time, then writes standings.csv and standings.html. A pair whose record\n"
              "says it was graded from the files there now is kept, not graded again. The\n"
              "standings cover every working directory and task graded into the output\n"
              "directory before, too, so grading a few contestants or one task again merges\n"
              "into them. A question earns its points from the grade file times its maximum\n"
              "from verseny.dat. Ends with a summary of the jury and runner problems met.\n",
          .options = {kJobsOption, kOutputOption, kTitleOption, kGradeTaskOption,
                      kGradeForceOption},
          .exit_codes = GradeExits(),
          .run = entries::Grade,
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
          .run = entries::Job,
      },
      {
          .name = "standings",
          .operands = "CONTEST_DIR WORKDIR...",
          .min_operands = 2,
          .max_operands = Command::kAnyNumber,
          .summary = "write the standings from the grade files already there",
          .description =
              "Collects what earlier jobs left in the working directories, without running\n"
              "anything, and writes the standings grade would have written. A result whose\n"
              "run or grade is out of date (a jury file, the checker, the program or an\n"
              "output changed since) is not summed: standard error says which input changed\n"
              "and the command that brings it up to date.\n",
          .options = {kOutputOption, kTitleOption},
          .exit_codes = kStandingsExits,
          .run = entries::Standings,
      },
      {
          .name = "status",
          .operands = "CONTEST_DIR WORKDIR...",
          .min_operands = 2,
          .max_operands = Command::kAnyNumber,
          .summary = "say which results are up to date and what is to do, changing nothing",
          .description =
              "Holds every pair of a working directory and a task to the records of what its\n"
              "run and its grade were made from, like a build tool's dry run, and prints one\n"
              "line per pair: up to date, not run, not graded, or out of date with the input\n"
              "that changed. Ends with the commands that bring the others up to date. Writes\n"
              "nothing.\n",
          .options = {{"task", 0, "NAME", "look at this task only"},
                      {"output", 0, "DIR",
                       "the output directory of the standings, named in the commands given"}},
          .exit_codes = {{0, "every pair is up to date"},
                         {1, "some pairs are not run, not graded or out of date"},
                         {2,
                          "the command line is wrong, or names a working directory that does "
                          "not exist or is the jury's, or a verseny.dat that cannot be read"}},
          .run = entries::Status,
      },
      {
          .name = "build",
          .operands = "WORKDIR...",
          .min_operands = 1,
          .max_operands = Command::kAnyNumber,
          .summary = "compile the contestants' sources into TASK.exe, in the sandbox",
          .description = BuildDescription(),
          .options = {kRunJobsOption,
                      {"contest", 0, "CONTEST_DIR",
                       "take the compile commands from CONTEST_DIR/run.conf and the tasks from "
                       "its verseny.dat"}},
          .exit_codes = {{0, "every source compiled"},
                         {1,
                          "some sources did not compile, or look like sources and were not built "
                          "(each listed with the name to give it)"},
                         {2,
                          "nothing was built: a wrong command line or run.conf, a working "
                          "directory that does not exist, is the jury's or another runner's, a "
                          "compiler that is not installed, or a sandbox that does not work "
                          "here"}},
          .run = entries::Build,
      },
      {
          .name = "run",
          .operands = "CONTEST_DIR WORKDIR...",
          .min_operands = 2,
          .max_operands = Command::kAnyNumber,
          .summary = "run the contestants' programs on every test, in the sandbox",
          .description =
              "Runs TASK.exe of each working directory once per test of each task of\n"
              "verseny.dat, in a fresh sandbox, and leaves TASK.ki<c> (the output, after a\n"
              "normal end) and TASK.st<c> (the time record) for the checkers. A test whose\n"
              "record says its program, input, limits and files are as they were is kept,\n"
              "not run again, so a run stopped by Ctrl-C resumes where it stopped. Prints\n"
              "one line per test and a summary. With --grade it then grades as contest grade\n"
              "does and, once every test ran, ends with contest grade's exit code.\n",
          .options = {kRunJobsOption,
                      {"task", 0, "NAME", "run this task only"},
                      kIoOption,
                      {"force", 0, "",
                       "run every test again, also those whose record says up to date (and with "
                       "--grade, grade every pair again)"},
                      {"grade", 0, "",
                       "grade every working directory afterwards and write the "
                       "standings into the current directory"},
                      {"output", 0, "DIR",
                       "with --grade, write standings.csv and standings.html into DIR, created if "
                       "missing"},
                      {"title", 0, "TEXT",
                       "with --grade, the contest's name, shown at the top of the standings page"},
                      {"hosts", 0, "HOSTS",
                       "run each contestant and task as a job on one of these hosts, over ssh with "
                       "GNU parallel (an sshlogin file, or hosts separated by commas); -j N is "
                       "then the number of jobs at a time on each host (default: its cores)"},
                      {"allow-slow-hosts", 0, "",
                       "with --hosts, take the hosts whose speed is more than 10% off this "
                       "machine's"},
                      {"resume", 0, "",
                       "with --hosts, leave out the pairs whose run record (TASK.run) says that "
                       "this program ran on these inputs to the end"}},
          .exit_codes = RunExits(),
          .run = entries::Run,
      },
      {
          .name = "run-job",
          .operands = "CONTEST_DIR TASK WORKDIR",
          .min_operands = 3,
          .max_operands = 3,
          .summary = "run one contestant's program for one task, in the sandbox",
          .description = "Exactly what run does for one pair, for spreading the work over hosts.\n",
          .options = {kIoOption,
                      {"manifest", 0, "FILE",
                       "once every test ran, write FILE: the program, the inputs and every "
                       "output and time record the run left, with their sizes and SHA-256, and "
                       "the runner's problems, for a jury that fetches them from this host"}},
          .exit_codes = RunExits(),
          .run = entries::RunJob,
      },
      {
          .name = "host-check",
          .operands = "",
          .min_operands = 0,
          .max_operands = 0,
          .summary = "report this host's fitness for a spread run, for contest check --hosts",
          .description =
              "Prints what the jury's contest check --hosts and contest run --hosts compare\n"
              "with their own machine: the tool's version, whether the sandbox works and how\n"
              "it limits memory, the cores, the languages' programs found, and the CPU time of\n"
              "a short calibration, one line each.\n",
          .options = {},
          .exit_codes = {{0, "the report was written"}, {2, "the command line is wrong"}},
          .run = entries::HostCheck,
      },
  };
  // GRADING_DOC_DIR has to expand to a string literal, because it is joined at compile time with
  // the literals on either side: "share/doc/x" would give "PREFIX/share/doc/x/", so it needs no
  // slash at its ends. The exit codes here are the general meaning of each number and the commands
  // state their own. Keep a new command within it, so that a script can tell 1, work done and
  // problems found, from 2, work not started.
  static const Tool tool = {
      .name = "contest",
      .version = GRADING_VERSION,
      .summary = "The jury's tool around the checker programs.",
      .description =
          "A contest directory holds verseny.dat, the jury's test files and a checker\n"
          "installed under each task's name; a working directory holds one contestant's\n"
          "outputs and time records. Operands that begin with a dash follow --.\n",
      .commands = commands,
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
  return tool;
}

}  // namespace contest
