/*
 * Ties each grade to digests of everything it was made from. RunRecordedJob removes the old
 * record, takes the basis, runs the job and has RecordGrade store basis and outcome; StateOfGrade
 * later builds the same basis anew and compares. GradeBasis serves both sides, so a file added to
 * it counts in recording and in checking alike. Item names double as the wording of the reasons
 * shown to people.
 */
#include "tools/contest/grading/grade_made.h"

#include <filesystem>

#include "tools/contest/files/file_paths.h"
#include "tools/contest/grading/grade_manifest.h"
#include "tools/process/process.h"

namespace contest {

namespace {

// The digest of a file, or absent when there is none or it cannot be read.
MadeItem ItemOf(const std::string& name, const UntrustedFile& file, const std::string& path) {
  std::string why;
  MadeItem item{name, std::nullopt};
  // The reason for a failure is dropped: an absent digest is itself a recorded value, so a file
  // that appears later differs from it.
  if (std::optional<FileDigest> digest = DigestOfOpened(file, path, why)) item.digest = *digest;
  return item;
}

// Every field of the task's entry, as the checker reads them.
std::string EntryText(const TaskEntry& task) {
  // The blanks and line ends keep neighbouring numbers apart; without them 1, 12 and 11, 2 would
  // give the same text and so the same digest.
  std::string text =
      task.name + "\n" + std::to_string(task.tests) + " " + std::to_string(task.questions) + "\n";
  for (std::uint8_t byte : task.time_limit.bytes) text += std::to_string(byte) + " ";
  for (const auto& question : task.max_points) {
    text += "\n";
    for (std::int16_t points : question) text += std::to_string(points) + " ";
  }
  return text;
}

// Keeps the count within 0 to kMaxTests, whatever the entry says.
int TestCount(const TaskEntry& task) {
  return std::min(std::max(task.tests, 0), testlib::kMaxTests);
}

// What grading reads of the working directory.
MadeItems WorkBasis(const TaskEntry& task, const std::string& work_dir) {
  std::vector<std::string> names = {task.name + ".exe"};
  for (int test = 1; test <= TestCount(task); ++test) {
    for (const char* stem : {".ki", ".st", ".run"}) names.push_back(TestFileName(task, stem, test));
  }
  MadeItems items;
  for (const std::string& name : names) {
    const std::string path = InDirectory(work_dir, name);
    items.push_back(ItemOf(name, OpenUntrusted(path), path));
  }
  return items;
}

// The grade file that `result` was read from, or absent when the task was not graded; empty
// when the file at its name is no longer the one read.
std::optional<MadeItem> GradeFileItem(const TaskEntry& task, const std::string& work_dir,
                                      const TaskResult& result) {
  const std::string name = GradeFileName(task);
  // Not graded is an answer of its own, an item without a digest, and differs from the empty
  // result that means the file was replaced.
  if (!result.sheet) return MadeItem{name, std::nullopt};
  const std::string path = InDirectory(work_dir, name);
  const UntrustedFile file = OpenUntrusted(path);
  // The identity is taken from the opened file, and the digest below is made from that same
  // opening, so a file put at this name in between cannot supply the digest.
  if (!file.IsPlain() || !(IdentityOf(file.info) == result.grade_file)) return std::nullopt;
  MadeItem item = ItemOf(name, file, path);
  if (!item.digest) return std::nullopt;
  return item;
}

}  // namespace

std::string GradeMadeName(const TaskEntry& task) {
  return task.name + ".grade";
}

MadeItems GradeJuryBasis(const ContestDescription& description, const TaskEntry& task,
                         const InstalledProgram& program) {
  MadeItems items = {
      {"the entry of " + task.name + " in verseny.dat", DigestOfBytes(EntryText(task))}};
  if (program.state == InstalledProgram::State::kFound) {
    const std::string name = std::filesystem::path(program.path).filename().string();
    items.push_back(ItemOf("the checker " + name, OpenJuryFile(program.path), program.path));
  } else {
    // A checker that is not found still gets an item, so installing one later makes the basis
    // differ.
    items.push_back({"the checker of " + task.name, std::nullopt});
  }
  for (int test = 1; test <= TestCount(task); ++test) {
    for (const char* stem : {".be", ".ki"}) {
      const std::string name = TestFileName(task, stem, test);
      const std::string path = description.directory + name;
      items.push_back(ItemOf("the jury's " + name, OpenJuryFile(path), path));
    }
  }
  return items;
}

GradeState StateOfGrade(const RecordStore& store, const TaskEntry& task, const MadeItems& jury,
                        const std::string& work_dir, TaskResult& collected) {
  GradeState state;
  const std::optional<MadeRecord> record = store.Read(work_dir, GradeMadeName(task));
  if (!record) return state;
  // Compares what was read then with what is there now; each difference becomes one reason.
  state.why = ItemChanges(record->from, GradeBasis(task, jury, work_dir));
  const MadeItem* graded = FindItem(record->made, GradeFileName(task));
  const std::optional<MadeItem> now = GradeFileItem(task, work_dir, collected);
  // Also covers tasks recorded as not graded: both items then lack a digest and are equal, until a
  // grade file is collected and makes them differ.
  if (graded == nullptr || !now || !(*now == *graded)) {
    state.why.push_back(GradeFileName(task) + " changed");
  }
  for (std::string& change : state.why) change += " since it was graded";
  state.kind = state.why.empty() ? GradeState::Kind::kUpToDate : GradeState::Kind::kStale;
  // The collected result only knows that there is no grade; the record's note holds the reason
  // given at the time. For a stale record that reason may no longer hold, so it is not copied.
  if (state.kind == GradeState::Kind::kUpToDate && !collected.sheet) {
    collected.not_graded = record->note;
  }
  return state;
}

TaskResult RunRecordedJob(const RecordStore& store, const TaskEntry& task,
                          const InstalledProgram& program, const MadeItems& jury,
                          const std::string& work_dir) {
  // A job that will not begin leaves everything as it was, its record too.
  if (process::StopRequested()) return RunJob(task, program, work_dir);
  std::string why;
  // The old record goes before the checker starts, so a run that breaks off midway cannot leave it
  // beside a newer grade file. When it cannot be removed, the job is not run at all.
  if (!store.Remove(work_dir, GradeMadeName(task), why)) {
    TaskResult result;
    result.not_graded = "its earlier record stays: " + why;
    return result;
  }
  // Taken before the run: a file changed while the checker works then differs from the record and
  // makes the grade stale. Taken afterwards, the change would pass for what the checker had read.
  MadeItems from = GradeBasis(task, jury, work_dir);
  TaskResult result = RunJob(task, program, work_dir);
  // The returned flag is not needed, because RecordGrade puts a failure into `result` itself.
  if (!result.unfinished) RecordGrade(store, task, std::move(from), work_dir, result);
  return result;
}

MadeItems GradeBasis(const TaskEntry& task, const MadeItems& jury, const std::string& work_dir) {
  // Jury items first, then those of the working directory; recorded and fresh lists have the same
  // order because both are built here.
  MadeItems items = jury;
  const MadeItems work = WorkBasis(task, work_dir);
  items.insert(items.end(), work.begin(), work.end());
  return items;
}

bool RecordGrade(const RecordStore& store, const TaskEntry& task, MadeItems from,
                 const std::string& work_dir, TaskResult& result) {
  const std::optional<MadeItem> made = GradeFileItem(task, work_dir, result);
  // Stands when GradeFileItem came back empty; otherwise a failed Write puts its own reason in its
  // place.
  std::string why = "grade file replaced as it was read";
  if (made) {
    // not_graded is stored as the record's note, which StateOfGrade hands back for a task without
    // a grade.
    const MadeRecord record{RecordedWorkDir(work_dir), std::move(from), {*made}, result.not_graded};
    if (store.Write(work_dir, GradeMadeName(task), record, why)) return true;
    why = "its record is not written: " + why;
  }
  // A grade without a record could not be checked later, so it is withdrawn along with its points.
  result.sheet.reset();
  result.points = 0;
  result.not_graded = why;
  return false;
}

}  // namespace contest
