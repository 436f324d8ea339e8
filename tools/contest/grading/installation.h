// Which program grades a task: the file installed under the task's name in the contest
// directory, the one a runner starts and whose own name tells the checker its task.
#pragma once

#include <string>

#include "tools/contest/files/description.h"
#include "tools/contest/grading/checker_names.h"

namespace contest {

struct InstalledProgram {
  enum class State { kFound, kMissing, kNotExecutable, kAmbiguous };
  State state = State::kMissing;
  std::string path;         // in the contest directory, links kept: argv[0] of every run
  std::string link_target;  // the file a link at `path` resolves to, else empty
  std::string checker;      // one of kCheckerNames, or empty when the program is none of them
  std::string version;      // the version of the build the checker comes from
  std::string candidates;   // the names found, for the report of a program not found
};

// The task's program is a file in the contest directory named like the task, or like the task
// with ".exe", both without regard to case (TASK, task, TASK.EXE, ...). The identity compiled
// into every checker names its checker and version, whatever the file or a link is called.
InstalledProgram FindProgram(const ContestDescription& description, const TaskEntry& task);

// One line for a report: "answers 1.1.0 (ANSWERS -> /build/checkers/answers/answers)", or why
// no program can grade the task.
std::string DescribeProgram(const InstalledProgram& program);

}  // namespace contest
