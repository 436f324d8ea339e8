// The made record of one task graded in one working directory, TASK.grade in the record store:
// what the grading read (the checker, the task's entry in verseny.dat, the jury's test inputs
// and expected outputs, and the contestant's program, outputs, time records and run records)
// and what it made (the grade file, or why there is none). A grade is up to date while all of
// those are as recorded, and only then do the standings sum it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/files/record_store.h"
#include "tools/contest/grading/installation.h"
#include "tools/contest/grading/job.h"

namespace contest {

// TASK.grade, the record's name in the store.
std::string GradeMadeName(const TaskEntry& task);

// What grading `task` reads of the contest directory: the same for every working directory,
// so made once per task.
MadeItems GradeJuryBasis(const ContestDescription& description, const TaskEntry& task,
                         const InstalledProgram& program);

// A pair's grade as the record has it against the files now.
struct GradeState {
  enum class Kind { kNoRecord, kUpToDate, kStale };
  Kind kind = Kind::kNoRecord;
  std::vector<std::string> why;  // when stale: what changed since it was graded
};

// `collected` is what the working directory holds now (CollectResult); when it is up to date
// and the record says the task was not graded, it gets the recorded reason.
GradeState StateOfGrade(const RecordStore& store, const TaskEntry& task, const MadeItems& jury,
                        const std::string& work_dir, TaskResult& collected);

// What grading `task` in `work_dir` reads now: `jury`, and the working directory's program,
// outputs, time records and run records.
MadeItems GradeBasis(const TaskEntry& task, const MadeItems& jury, const std::string& work_dir);

// Records that `result`, just read from `work_dir`, was made from `from`. When the grade file
// at its name is no longer the one read, or the record cannot be written, `result` becomes not
// graded, saying why, and false is returned.
bool RecordGrade(const RecordStore& store, const TaskEntry& task, MadeItems from,
                 const std::string& work_dir, TaskResult& result);

// RunJob, with the record of what it read (GradeBasis before the checker starts) and made: none
// while the job runs, and none after a job that an interrupt stopped. A record that cannot be
// written leaves the task not graded.
TaskResult RunRecordedJob(const RecordStore& store, const TaskEntry& task,
                          const InstalledProgram& program, const MadeItems& jury,
                          const std::string& work_dir);

}  // namespace contest
