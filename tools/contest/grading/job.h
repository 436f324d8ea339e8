// One job: one task's checker graded in one working directory, and the result it leaves there.
//
// A job first removes the task's grade file and failure record, since a grade file from an
// earlier run, or one the contestant's program wrote, must never be taken for this run's. It
// then starts the task's program as a runner does. When the checker does not end with exit
// code 0, its grade file is absent (a failed checker writes none) and the job writes the
// failure record, task name + ".grd.failed", with the reason in one line: so a result read
// back later, on any host, is either the checker's grade file or the reason there is none.
#pragma once

#include <optional>
#include <string>

#include "tools/contest/files/description.h"
#include "tools/contest/grading/grade_sheet.h"
#include "tools/contest/grading/installation.h"

namespace contest {

std::string GradeFileName(const TaskEntry& task);
std::string FailureRecordName(const TaskEntry& task);

struct TaskResult {
  std::optional<GradeSheet> sheet;  // present when graded
  int points = 0;                   // earned over the sheet, as scoring.h scores it
  std::string not_graded;           // why not, when absent
  FileIdentity grade_file;          // the grade file as it was read, when graded
  bool unfinished = false;          // the run was stopped before the job ended, or before it began
  // The compiler's messages, when the program is missing because it did not compile: the log
  // as the working directory was named (for the console), and a link to it relative to the
  // standings' directory (for the page).
  std::string compile_log;
  std::string compile_log_link;
};

// Runs the job and reads the grade file the moment the checker ends with exit code 0, before
// anything else in the working directory can replace it; a grade file not as the checker
// writes it is not graded, and gets a failure record like a failed checker. Once every
// process is being stopped (Ctrl-C), a job not yet begun touches nothing, and a job whose
// checker was stopped removes what the checker left half-done and is unfinished. Safe to run
// from several threads at once for different working directories or tasks.
TaskResult RunJob(const TaskEntry& task, const InstalledProgram& program,
                  const std::string& work_dir);

// What an earlier job left in `work_dir`: the failure record, else the grade file read back
// with the same tests as a job applies, owned by the user running this.
TaskResult CollectResult(const TaskEntry& task, const std::string& work_dir);

}  // namespace contest
