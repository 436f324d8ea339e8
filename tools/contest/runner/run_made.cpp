/*
 * Decides which tests of an earlier run still hold, by comparing the digests in its record with
 * digests taken now. The basis (program, task entry, limits and io) counts for the whole run,
 * while each test has its own input and results. RunMade loads the earlier record when it is built
 * and answers UpToDate from it; Begin and then Done store a new record that grows with each
 * finished test. StateOfRun makes the same comparison without writing and puts the reasons into
 * words.
 */
#include "tools/contest/runner/run_made.h"

#include <algorithm>

#include "testlib/file_names.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/runner/run_record.h"

namespace contest {

namespace {

// The name is also the key by which Ran and RecordedOf find the input in a record, so a record
// made under another wording would no longer match.
std::string InputName(const TaskEntry& task, int test) {
  return "the jury's " + TestFileName(task, ".be", test);
}

// The digest of a file, or absent when there is none or it cannot be read: either way not
// the file recorded.
MadeItem ItemOf(const std::string& name, const std::string& path, bool jury) {
  std::string why;
  MadeItem item{name, std::nullopt};
  const std::optional<FileDigest> digest =
      jury ? DigestOfOpened(OpenJuryFile(path), path, why) : DigestOfFile(path, why);
  if (digest) item.digest = *digest;
  return item;
}

// What the run of `task` reads of its entry: its name, time limit and number of tests.
std::string EntryText(const TaskEntry& task) {
  std::string text = task.name + "\n" + std::to_string(task.tests) + "\n";
  for (std::uint8_t byte : task.time_limit.bytes) text += std::to_string(byte) + " ";
  return text;
}

std::string LimitsText(const RunLimits& limits, IoMode io) {
  std::string text;
  // The row names are part of the digested text, so renaming or adding a row makes runs recorded
  // before stale, just as a changed value does.
  for (const LimitRow& row : LimitRows()) {
    text += std::string(row.name) + " " + std::to_string(limits[row.limit]) + "\n";
  }
  return text + (io == IoMode::kStandard ? "io stdin\n" : "io files\n");
}

// The test input the run of `test` read.
MadeItems TestSources(const TaskEntry& task, const std::string& contest_dir, int test) {
  // The two parts are simply joined, so `contest_dir` has to end in a slash.
  return {ItemOf(InputName(task, test), contest_dir + TestFileName(task, ".be", test), true)};
}

// The output, time record and run record the run of `test` left.
MadeItems TestResults(const TaskEntry& task, const std::string& work_dir, int test) {
  MadeItems items;
  for (const std::string& name : {TestFileName(task, ".ki", test), TestFileName(task, ".st", test),
                                  RunRecordName(task, test)}) {
    items.push_back(ItemOf(name, InDirectory(work_dir, name), false));
  }
  return items;
}

// The items of `recorded` named like those of `now`, so that the two compare item by item.
MadeItems RecordedOf(const MadeItems& recorded, const MadeItems& now) {
  MadeItems items;
  for (const MadeItem& item : now) {
    // An item the record lacks is left out, so the result may be shorter than `now`.
    if (const MadeItem* found = FindItem(recorded, item.name)) items.push_back(*found);
  }
  return items;
}

// What changed of test `test` since `record` was made; empty when it holds.
std::vector<std::string> TestChanges(const MadeRecord& record, const TaskEntry& task,
                                     const std::string& contest_dir, const std::string& work_dir,
                                     int test) {
  const MadeItems from = TestSources(task, contest_dir, test);
  const MadeItems made = TestResults(task, work_dir, test);
  std::vector<std::string> changes = ItemChanges(RecordedOf(record.from, from), from);
  for (std::string& change : ItemChanges(RecordedOf(record.made, made), made)) {
    changes.push_back(std::move(change));
  }
  return changes;
}

// Add puts a test's input and results into the record together, so finding the input is enough to
// know that the test was added.
bool Ran(const MadeRecord& record, const TaskEntry& task, int test) {
  return FindItem(record.from, InputName(task, test)) != nullptr;
}

}  // namespace

std::string RunMadeName(const TaskEntry& task) {
  return task.name + ".run";
}

MadeItems RunBasis(const TaskEntry& task, const RunLimits& limits, IoMode io,
                   const std::string& work_dir) {
  const std::string program = task.name + ".exe";
  return {ItemOf(program, InDirectory(work_dir, program), false),
          {"the entry of " + task.name + " in verseny.dat", DigestOfBytes(EntryText(task))},
          {"the limits and io of " + task.name + " in run.conf",
           DigestOfBytes(LimitsText(limits, io))}};
}

// Keeps references to `store` and `task`, which must outlive it. The earlier record is read
// through work_dir_ because the parameter has been moved from by then; this relies on work_dir_
// being declared before earlier_.
RunMade::RunMade(const RecordStore& store, const TaskEntry& task, std::string contest_dir,
                 MadeItems basis, std::string work_dir)
    : store_(store),
      task_(task),
      contest_dir_(std::move(contest_dir)),
      work_dir_(std::move(work_dir)),
      earlier_(store.Read(work_dir_, RunMadeName(task))) {
  record_.work_dir = RecordedWorkDir(work_dir_);
  record_.from = std::move(basis);
  // The basis concerns every test, so a change in it drops the earlier record as a whole and
  // UpToDate is then false for each test.
  if (earlier_ && !ItemChanges(RecordedOf(earlier_->from, record_.from), record_.from).empty()) {
    earlier_.reset();
  }
}

bool RunMade::UpToDate(int test) const {
  return earlier_ && Ran(*earlier_, task_, test) &&
         TestChanges(*earlier_, task_, contest_dir_, work_dir_, test).empty();
}

// Digests the files as they are at this moment, so the results must be in place before the call.
// Nothing looks for duplicates: a test added twice is listed twice.
void RunMade::Add(int test) {
  for (MadeItem& item : TestSources(task_, contest_dir_, test)) record_.from.push_back(item);
  for (MadeItem& item : TestResults(task_, work_dir_, test)) record_.made.push_back(item);
}

bool RunMade::Begin(const std::vector<bool>& kept, std::string& why) {
  // Tests count from 1 and `kept` from 0: {true, false, true} adds tests 1 and 3.
  for (int test = 1; test <= static_cast<int>(kept.size()); ++test) {
    if (kept[test - 1]) Add(test);
  }
  return store_.Write(work_dir_, RunMadeName(task_), record_, why);
}

bool RunMade::Done(int test, std::string& why) {
  Add(test);
  // The whole record is written again after each test, so the tests that ended before an interrupt
  // are already in the store.
  return store_.Write(work_dir_, RunMadeName(task_), record_, why);
}

RunState StateOfRun(const RecordStore& store, const TaskEntry& task, const std::string& contest_dir,
                    const MadeItems& basis, const std::string& work_dir) {
  RunState state;
  const std::optional<MadeRecord> record = store.Read(work_dir, RunMadeName(task));
  if (!record) return state;
  std::vector<std::string> changes = ItemChanges(RecordedOf(record->from, basis), basis);
  // Stops at the first test that differs or is not in the record, and looks at no test when the
  // basis changed, so `why` does not list everything that is out of date.
  for (int test = 1; changes.empty() && test <= task.tests; ++test) {
    if (!Ran(*record, task, test)) {
      state.why.push_back("test " + std::string(1, testlib::TestCharacter(test)) +
                          " was not run to its end");
      break;
    }
    changes = TestChanges(*record, task, contest_dir, work_dir, test);
  }
  for (const std::string& change : changes) state.why.push_back(change + " since the run");
  state.kind = state.why.empty() ? RunState::Kind::kUpToDate : RunState::Kind::kStale;
  return state;
}

}  // namespace contest
