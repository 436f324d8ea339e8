#include "testlib/grade_file.h"

#include <algorithm>
#include <string>

#include "testlib/grade_file_layout.h"
#include "testlib/host.h"
#include "testlib/io_error.h"
#include "testlib/results.h"
#include "testlib/run_state.h"
#include "testlib/runtime_error.h"
#include "testlib/time_text.h"

namespace testlib {

namespace {

// Collects the file in a fixed block and hands it to the host a block at a time.
class GradeWriter {
 public:
  explicit GradeWriter(const std::string& name) : name_(name) {
    if (std::uint16_t error = file_.Create(name_)) RunTimeError(error, "create " + name_);
  }

  void Put(std::string_view bytes) {
    while (!bytes.empty()) {
      if (used_ == sizeof block_) Flush();
      std::size_t take = std::min(bytes.size(), sizeof block_ - used_);
      std::copy_n(bytes.data(), take, block_ + used_);
      used_ += take;
      bytes.remove_prefix(take);
    }
  }

  void Commit() {
    Flush();
    if (std::uint16_t error = file_.Commit()) RunTimeError(error, "close " + name_);
  }

  // The fatal exit runs no destructor, so the temporary file is removed first.
  [[noreturn]] void Fail(int code, std::string_view operation) {
    file_.Discard();
    RunTimeError(code, std::string(operation) + " " + name_);
  }

 private:
  void Flush() {
    if (std::uint16_t error = file_.Write(block_, used_)) Fail(error, "write");
    used_ = 0;
  }

  std::string name_;
  host::ReplacingFile file_;
  char block_[4096];
  std::size_t used_ = 0;
};

// One line of the layout, without its line end.
void PutLine(GradeWriter& grade, const GradeLine& line, int tests) {
  switch (line.kind) {
    case GradeLine::Kind::kPoints:
      for (int t = 1; t <= tests; ++t) {
        grade.Put(IntegerField(Task.Points[line.question][t], kPointsWidth).View());
      }
      break;
    case GradeLine::Kind::kMessage:
      grade.Put(MessageLineStart(line.test, line.question).View());
      grade.Put(Task.Messages[line.question][line.test].View());
      break;
    case GradeLine::Kind::kTimes:
      for (int t = 1; t <= tests; ++t) {
        TimeText text = RealText23(Task.RunTimes[t]);
        grade.Put(std::string_view(text.data(), text.size()));
        grade.Put(kTimeSeparator);
      }
      break;
  }
}

}  // namespace

void WriteGradeFile() {
  GradeWriter grade(std::string(TaskName.View()) + std::string(kGradeFileSuffix));
  const int tests = Task.TestCount;
  // More than 20 tests reach this point only when the contestant's program is missing (the
  // test loop stops at test 21 otherwise): the tables end there, and so does the run.
  if (tests > kMaxTests) grade.Fail(kErrorRange, "write");
  for (GradeLine line : GradeLines(tests, Task.QuestionCount)) {
    PutLine(grade, line, tests);
    grade.Put(kGradeLineEnd);
  }
  grade.Commit();
}

}  // namespace testlib
