#include "tools/contest/cli/check.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>
#include <vector>

#include "testlib/file_names.h"
#include "testlib/host.h"
#include "tools/contest/cli/jury_lint.h"
#include "tools/contest/cli/limits_table.h"
#include "tools/contest/cli/reference_reasons.h"
#include "tools/contest/files/description.h"
#include "tools/contest/files/error_words.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"
#include "tools/contest/files/parallel.h"
#include "tools/contest/grading/checker_run.h"
#include "tools/contest/grading/grade_sheet.h"
#include "tools/contest/grading/installation.h"
#include "tools/contest/grading/job.h"
#include "tools/contest/grading/scoring.h"
#include "tools/contest/runner/run_config.h"
#include "tools/contest/runner/sandbox.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// A working directory of the tool's own, removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "contest-check-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }

  bool Ready() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

  bool Write(const std::string& name, std::string_view bytes) const {
    return WriteNewFile(InDirectory(path_, name), bytes, 0666) == 0;
  }

 private:
  std::string path_;
};

// What a runner leaves for one test whose program ran in no time and wrote nothing.
bool LayOutTest(const ScratchDirectory& dir, const TaskEntry& task, int test) {
  return dir.Write(TestFileName(task, ".st", test), std::string(8, '\0')) &&
         dir.Write(TestFileName(task, ".ki", test), "");
}

std::string TimeLimitText(const TaskEntry& task) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", task.TimeLimitSeconds());
  return text;
}

std::string EntryList(const std::vector<int>& numbers) {
  std::string list;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) list += i + 1 == numbers.size() ? " and " : ", ";
    list += std::to_string(numbers[i]);
  }
  return list;
}

// A jury file's place as a jury reads it: the name in the contest directory, line, column.
std::string DescribeRun(const CheckerRun& run, const std::string& contest_dir) {
  std::optional<RuntimeErrorLine> error = FindRuntimeError(run.console);
  if (!error) return DescribeFailure(run);
  std::string text = "run-time error " + std::to_string(error->code);
  std::optional<FilePlace> place = ParseFilePlace(error->location);
  if (!place) return text + " at " + error->location + ": " + ErrorWords(error->code);
  std::string file = place->file;
  if (file.compare(0, contest_dir.size(), contest_dir) == 0) file.erase(0, contest_dir.size());
  return text + " in " + file + " at line " + std::to_string(place->line) + ", column " +
         std::to_string(place->column) + ": " + ValueErrorWords(error->code, *place);
}

// File names are case-sensitive here, and the checkers name their files exactly: a file that
// differs only in letter case is the likely mistake, and the report says so.
std::string OtherCaseHint(const std::string& directory, const std::string& name) {
  const testlib::ShortText<255> key = testlib::UpperCased(name);
  std::vector<std::string> found;
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    std::string other = entry->path().filename().string();
    if (other != name && testlib::UpperCased(other) == key) found.push_back(other);
  }
  if (found.empty()) return {};
  std::sort(found.begin(), found.end());
  std::string list;
  for (const std::string& other : found) list += (list.empty() ? "" : ", ") + other;
  return " (" + list + (found.size() == 1 ? " is" : " are") +
         " there: file names are case-sensitive, so rename it to " + name + ")";
}

// A task name as a report shows it: quoted when a blank at either end or a control byte would
// not be seen (a name line "ROUTE " matches no checker of task ROUTE).
std::string ShownName(const std::string& name) {
  bool plain = !name.empty() && name.front() != ' ' && name.back() != ' ';
  for (unsigned char c : name) plain = plain && c >= ' ' && c != 0x7f;
  return plain ? name : "\"" + name + "\"";
}

bool Runnable(const TaskEntry& task, const InstalledProgram& program) {
  return program.state == InstalledProgram::State::kFound && task.tests >= 1 &&
         task.tests <= testlib::kMaxTests;
}

// How verseny.dat names the task: a blank a checker's name never has, and entries a checker
// applies in turn or never.
void NameProblems(const TaskEntry& task, std::vector<std::string>& problems) {
  const std::string name = ShownName(task.name);
  if (!task.name.empty() && task.name.back() == ' ') {
    const std::string trimmed = task.name.substr(0, task.name.find_last_not_of(' ') + 1);
    problems.push_back(name + ": the name line ends with a blank, so a checker installed as " +
                       trimmed + " matches no entry and grades no test; remove the blank");
  }
  if (task.entry_numbers.size() > 1) {
    problems.push_back(name + ": entries " + EntryList(task.entry_numbers) +
                       " name the same task; a checker applies each in turn, the last one wins");
  }
  if (!task.skipped_entry_numbers.empty()) {
    const bool one = task.skipped_entry_numbers.size() == 1;
    problems.push_back(name + (one ? ": entry " : ": entries ") +
                       EntryList(task.skipped_entry_numbers) + (one ? " is" : " are") +
                       " never applied: once an entry spells the name with small letters, a "
                       "checker looks for that spelling exactly");
  }
}

// The program installed for the task: missing, or not a checker of this build.
void ProgramProblems(const TaskEntry& task, const InstalledProgram& program,
                     std::vector<std::string>& problems) {
  const std::string name = ShownName(task.name);
  if (program.state != InstalledProgram::State::kFound) {
    problems.push_back(name + ": " + DescribeProgram(program) + " (looked for " + name + " and " +
                       ShownName(task.name + ".exe") + " in any letter case)");
  } else if (program.checker.empty()) {
    problems.push_back(
        name + ": " + DescribeProgram(program) +
        ": the file carries no checker's identity, so it is no checker of this build");
  } else if (program.version != GRADING_VERSION) {
    problems.push_back(name + ": " + DescribeProgram(program) +
                       ": a checker of another version than this tool's " GRADING_VERSION
                       "; install the checkers of one build");
  }
}

// The entry's numbers: tests and questions a checker can grade, a time limit a run can meet,
// and maximum points a correct answer earns.
void CountProblems(const TaskEntry& task, std::vector<std::string>& problems) {
  const std::string name = ShownName(task.name);
  if (task.tests < 1) problems.push_back(name + ": no tests");
  if (task.tests > testlib::kMaxTests) {
    problems.push_back(name + ": " + std::to_string(task.tests) +
                       " tests; a checker stops with run-time error 201 at test 21");
  }
  if (task.questions < 1) problems.push_back(name + ": no questions, so no points");
  if (task.TimeLimitSeconds() < 0) {
    problems.push_back(name + ": time limit below 0, so every test exceeds it");
  }
  for (int q = 1; q <= std::min(task.questions, testlib::kMaxQuestions); ++q) {
    for (int t = 1; t <= std::min(task.tests, testlib::kMaxTests); ++t) {
      const int max = task.max_points[q][t];
      if (max > 0) continue;
      problems.push_back(name + " test " + std::to_string(t) + " question " + std::to_string(q) +
                         ": maximum " + std::to_string(max) + ", so a correct answer " +
                         (max == 0 ? "earns nothing" : "loses points"));
    }
  }
}

// Each test's input and expected output, opened as a checker opens them.
void JuryFileProblems(const ContestDescription& description, const TaskEntry& task,
                      std::vector<std::string>& problems) {
  const std::string name = ShownName(task.name);
  for (int t = 1; t <= std::min(task.tests, testlib::kMaxTests); ++t) {
    for (const char* stem : {".be", ".ki"}) {
      std::string file = TestFileName(task, stem, t);
      testlib::host::Opened opened =
          testlib::host::OpenForReading(description.directory + file, testlib::host::Trust::kJury);
      if (opened.error == 0) {
        testlib::host::CloseHandle(opened.handle);
      } else if (std::error_code ignored;
                 opened.error == 2 && fs::exists(description.directory + file, ignored)) {
        problems.push_back(name + " test " + std::to_string(t) + ": " + file +
                           " is not a regular file, so a checker takes it as missing");
      } else if (opened.error == 2) {
        problems.push_back(name + " test " + std::to_string(t) + ": " + file + " is missing" +
                           OtherCaseHint(description.directory, file));
      } else {
        problems.push_back(name + " test " + std::to_string(t) + ": " + file +
                           " cannot be opened: " + ErrorWords(opened.error) + " (error " +
                           std::to_string(opened.error) + ")");
      }
    }
  }
}

std::vector<std::string> EntryProblems(const ContestDescription& description, const TaskEntry& task,
                                       const InstalledProgram& program) {
  std::vector<std::string> problems;
  NameProblems(task, problems);
  ProgramProblems(task, program, problems);
  CountProblems(task, problems);
  JuryFileProblems(description, task, problems);
  return problems;
}

// One test alone: the other tests have no time record, so the checker opens none of their
// files and every malformed file is found, not only the first.
std::optional<std::string> DryRun(const ContestDescription& description, const TaskEntry& task,
                                  const InstalledProgram& program, int test) {
  ScratchDirectory dir;
  if (!dir.Ready() || !dir.Write(task.name + ".exe", "") || !LayOutTest(dir, task, test)) {
    return "no scratch directory for the dry run";
  }
  CheckerRun run = RunCheckerProgram(program.path, dir.Path());
  if (run.Succeeded()) return std::nullopt;
  return DescribeRun(run, description.directory);
}

std::vector<std::string> ReferenceRun(const ContestDescription& description, const TaskEntry& task,
                                      const InstalledProgram& program,
                                      const std::string& reference_dir) {
  const std::string name = ShownName(task.name);
  ScratchDirectory dir;
  bool laid_out = dir.Ready() && dir.Write(task.name + ".exe", "");
  for (int t = 1; laid_out && t <= task.tests; ++t) {
    std::string output = TestFileName(task, ".ki", t);
    laid_out = dir.Write(TestFileName(task, ".st", t), ReferenceTimeRecord(reference_dir, task, t));
    std::error_code error;
    if (laid_out && fs::is_regular_file(reference_dir + "/" + output, error)) {
      laid_out = fs::copy_file(reference_dir + "/" + output, dir.Path() + "/" + output, error);
    }
  }
  if (!laid_out) return {name + " reference: no scratch directory for the run"};

  CheckerRun run = RunCheckerProgram(program.path, dir.Path());
  if (!run.Succeeded()) return {name + " reference: " + DescribeRun(run, description.directory)};
  TaskResult result = CollectResult(task, dir.Path());
  if (!result.sheet) return {name + " reference: " + result.not_graded};
  std::vector<std::string> problems;
  for (int t = 1; t <= task.tests; ++t) {
    for (int q = 1; q <= task.questions; ++q) {
      int points = EarnedPoints(task, *result.sheet, q, t);
      int max = task.max_points[q][t];
      if (points >= max) continue;
      problems.push_back(
          name + " test " + std::to_string(t) + " question " + std::to_string(q) +
          ": the reference earns " + std::to_string(points) + " of " + std::to_string(max) + ": " +
          ReferenceReason(*result.sheet, t, q, program.checker, reference_dir, task));
    }
  }
  return problems;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A row per task: its name, time limit, tests, questions, maximum and program; empty when
// verseny.dat has no entries.
std::string TaskTable(const ContestDescription& description,
                      const std::vector<InstalledProgram>& programs) {
  if (description.tasks.empty()) return {};
  std::size_t name_width = 4;
  for (const TaskEntry& task : description.tasks) {
    name_width = std::max(name_width, ShownName(task.name).size());
  }
  std::ostringstream table;
  table << "\n" << Padded("Task", name_width) << "  Limit   Tests  Questions  Max  Checker\n";
  for (std::size_t i = 0; i < description.tasks.size(); ++i) {
    const TaskEntry& task = description.tasks[i];
    table << Padded(ShownName(task.name), name_width) << "  " << Padded(TimeLimitText(task), 6)
          << "  " << Padded(std::to_string(task.tests), 5) << "  "
          << Padded(std::to_string(task.questions), 9) << "  "
          << Padded(std::to_string(task.MaxTotal()), 3) << "  " << DescribeProgram(programs[i])
          << "\n";
  }
  return table.str();
}

// verseny.dat itself: unreadable, or without entries.
std::vector<std::string> DescriptionProblems(const ContestDescription& description) {
  if (description.error) {
    const bool missing = description.error->kind == testlib::DescriptionFailure::Kind::kOpen &&
                         description.error->code == 2;
    return {DescribeDescriptionError(*description.error) + ", so no dry run was made" +
            (missing ? OtherCaseHint(description.directory, "verseny.dat") : std::string())};
  }
  if (description.tasks.empty()) return {"verseny.dat: no entries"};
  return {};
}

void Append(std::vector<std::string>& problems, const std::vector<std::string>& found) {
  problems.insert(problems.end(), found.begin(), found.end());
}

// A dry run of every test of every task whose checker can run, `workers` at a time.
std::vector<std::string> DryRunProblems(const ContestDescription& description,
                                        const std::vector<InstalledProgram>& programs,
                                        int workers) {
  struct DryRunJob {
    std::size_t task;
    int test;
    std::optional<std::string> failure;
  };
  std::vector<DryRunJob> dry_runs;
  for (std::size_t i = 0; i < description.tasks.size(); ++i) {
    if (!Runnable(description.tasks[i], programs[i])) continue;
    for (int t = 1; t <= description.tasks[i].tests; ++t) dry_runs.push_back({i, t, {}});
  }
  RunParallel(
      dry_runs.size(), workers,
      [&](std::size_t j) {
        DryRunJob& job = dry_runs[j];
        job.failure =
            DryRun(description, description.tasks[job.task], programs[job.task], job.test);
      },
      "dry runs");
  std::vector<std::string> problems;
  for (const DryRunJob& job : dry_runs) {
    if (!job.failure) continue;
    problems.push_back(ShownName(description.tasks[job.task].name) + " test " +
                       std::to_string(job.test) + ": dry run: " + *job.failure);
  }
  return problems;
}

// The reference outputs graded, task by task, `workers` at a time.
std::vector<std::string> ReferenceProblems(const ContestDescription& description,
                                           const std::vector<InstalledProgram>& programs,
                                           const std::string& reference_dir, int workers) {
  std::vector<std::vector<std::string>> reference(description.tasks.size());
  RunParallel(
      description.tasks.size(), workers,
      [&](std::size_t i) {
        if (!Runnable(description.tasks[i], programs[i])) return;
        reference[i] = ReferenceRun(description, description.tasks[i], programs[i], reference_dir);
      },
      "reference");
  std::vector<std::string> problems;
  for (const std::vector<std::string>& found : reference) Append(problems, found);
  return problems;
}

// The jury files of every task a checker of this build grades, read by that checker's rules.
std::vector<std::string> JuryWarnings(const ContestDescription& description,
                                      const std::vector<InstalledProgram>& programs) {
  std::vector<std::string> warnings;
  for (std::size_t i = 0; i < description.tasks.size(); ++i) {
    const InstalledProgram& program = programs[i];
    if (!Runnable(description.tasks[i], program) || program.version != GRADING_VERSION) continue;
    Append(warnings, JuryFileWarnings(description, description.tasks[i], program.checker));
  }
  return warnings;
}

// Warnings do not make a contest unclean: the jury may mean what the files say.
std::string WarningList(const std::vector<std::string>& warnings) {
  if (warnings.empty()) return {};
  std::string list = std::to_string(warnings.size()) +
                     (warnings.size() == 1 ? " warning" : " warnings") +
                     ", of jury files a checker reads other than they seem to mean:\n";
  for (const std::string& warning : warnings) list += "  " + warning + "\n";
  return list + "\n";
}

// The report's end: clean, or every problem on a line of its own.
std::string Verdict(const std::vector<std::string>& problems, bool with_reference) {
  if (problems.empty()) {
    const std::string runs = with_reference ? "dry run and reference output" : "dry run";
    return "Clean: every task has its checker, every jury file is present and every " + runs +
           " passed.\n";
  }
  std::string verdict =
      std::to_string(problems.size()) + (problems.size() == 1 ? " problem:\n" : " problems:\n");
  for (const std::string& problem : problems) verdict += "  " + problem + "\n";
  return verdict;
}

// A directory named wrongly would otherwise be reported as a contest without verseny.dat, or
// as reference outputs that are all missing: a typo, not a problem of the contest.
bool NamesDirectories(const CheckOptions& options) {
  std::error_code error;
  if (!fs::is_directory(options.contest_dir, error)) {
    std::cerr << "contest check: " << options.contest_dir << ": not a directory\n";
    return false;
  }
  if (options.reference_dir && !fs::is_directory(*options.reference_dir, error)) {
    std::cerr << "contest check: reference directory " << *options.reference_dir
              << ": not a directory\n";
    return false;
  }
  return true;
}

// run.conf read as contest run reads it, for this contest's tasks where verseny.dat can be
// read: the configuration, or nothing and its problem.
std::optional<RunConfig> CheckRunConfig(const ContestDescription& description,
                                        std::vector<std::string>& problems) {
  RunConfigError error;
  std::optional<RunConfig> config = description.error ? ReadRunConfig(description.directory, error)
                                                      : ReadRunConfig(description, error);
  if (!config) {
    error.path = kRunConfigName;  // in the contest directory, as the report names jury files
    problems.push_back(error.Text() + "; build, run and run-job stop on it");
  }
  return config;
}

}  // namespace

int RunCheck(const CheckOptions& options) {
  if (!NamesDirectories(options)) return 2;
  const ContestDescription description =
      ReadContestDescription(fs::absolute(options.contest_dir).string());
  std::vector<InstalledProgram> programs;
  for (const TaskEntry& task : description.tasks) {
    programs.push_back(FindProgram(description, task));
  }
  std::vector<std::string> problems = DescriptionProblems(description);
  const std::optional<RunConfig> config = CheckRunConfig(description, problems);
  for (std::size_t i = 0; i < description.tasks.size(); ++i) {
    Append(problems, EntryProblems(description, description.tasks[i], programs[i]));
  }
  std::vector<std::string> warnings;
  if (!description.error) {
    warnings = JuryWarnings(description, programs);
    Append(problems, DryRunProblems(description, programs, options.workers));
    if (options.reference_dir) {
      Append(problems,
             ReferenceProblems(description, programs, *options.reference_dir, options.workers));
    }
  }
  // The limits of the runs, where runs would start.
  const std::string limits =
      config && !description.error ? LimitsTable(description, *config) : std::string();
  std::cout << "Contest " << description.directory << "\n"
            << TaskTable(description, programs) << "\n"
            << (limits.empty() ? "" : limits + "\n") << "The sandbox: " << SandboxGuarantees()
            << "\n\n"
            << WarningList(warnings) << Verdict(problems, options.reference_dir.has_value())
            << std::flush;
  return problems.empty() ? 0 : 1;
}

}  // namespace contest
