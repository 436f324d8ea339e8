// The made record of one contestant's run of one task, TASK.run in the record store: what the
// run was made from (the program, the task's entry in verseny.dat, its effective limits and way
// of reading and writing) and, test by test as each ended, the test input and the output, time
// record and run record it left. A test is up to date while all of those are as recorded; a
// test the runner could not run, or that an interrupt cut short, is not in the record, so a
// later run runs exactly the tests that are not up to date and keeps the rest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/contest/files/description.h"
#include "tools/contest/files/record_store.h"
#include "tools/contest/runner/run_config.h"

namespace contest {

// TASK.run, the record's name in the store.
std::string RunMadeName(const TaskEntry& task);

// What a run of `task` in `work_dir` is made from now, beyond its tests.
MadeItems RunBasis(const TaskEntry& task, const RunLimits& limits, IoMode io,
                   const std::string& work_dir);

// A pair's run as the record has it against the files now.
struct RunState {
  enum class Kind { kNoRecord, kUpToDate, kStale };
  Kind kind = Kind::kNoRecord;
  std::vector<std::string> why;  // when stale: what changed, or which test did not end
};

RunState StateOfRun(const RecordStore& store, const TaskEntry& task, const std::string& contest_dir,
                    const MadeItems& basis, const std::string& work_dir);

// The record of one pair's run kept up to date while it runs.
class RunMade {
 public:
  RunMade(const RecordStore& store, const TaskEntry& task, std::string contest_dir, MadeItems basis,
          std::string work_dir);

  // Whether test `test` is up to date: the earlier record holds it with the files as they are.
  bool UpToDate(int test) const;

  // Before the first test runs: the record of the tests kept alone, so that one whose files
  // are about to be replaced is vouched for no more. False, with `why`, when it is not written.
  bool Begin(const std::vector<bool>& kept, std::string& why);

  // After test `test` ended and its files were written: the test added to the record.
  bool Done(int test, std::string& why);

 private:
  void Add(int test);

  const RecordStore& store_;
  const TaskEntry& task_;
  std::string contest_dir_;
  std::string work_dir_;
  std::optional<MadeRecord> earlier_;
  MadeRecord record_;
};

}  // namespace contest
