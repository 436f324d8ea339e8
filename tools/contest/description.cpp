/*
 * Reads verseny.dat into a ContestDescription, merging entries whose names differ only in case
 * into one task. ReadContestDescription opens the file and hands it to DescriptionReader, which
 * goes through the entry count and then each entry's name, time limit, counts and points. The text
 * reader leaves its I/O errors pending until TakeIoResult collects them, so the order of reads,
 * range tests and Check calls decides which error is reported. The first error ends the reading
 * and is stored with its place, while tasks read before it stay in the result.
 */
#include "tools/contest/description.h"

#include <cstdlib>
#include <memory>

#include "testlib/io_error.h"
#include "testlib/text_reader.h"
#include "testlib/time_text.h"

namespace contest {

namespace {

// Follows the checkers' reading of verseny.dat statement by statement; where a checker takes
// the run-time error exit, this records the error and stops.
class DescriptionReader {
 public:
  DescriptionReader(testlib::TextFile& file, ContestDescription& description)
      : file_(file), description_(description) {}

  bool ReadAll() {
    std::int16_t entries = 0;
    if (!ReadShort(entries)) return false;
    testlib::SkipLine(file_);
    if (!Check()) return false;
    // Set before the entries are read, so after an error it is the number the file announces, not
    // the number read.
    description_.entry_count = entries;
    for (int entry = 1; entry <= entries; ++entry) {
      if (!ReadEntry(entry)) return false;
    }
    return true;
  }

 private:
  // Records an error found by this class rather than by the text reader. The pending I/O code is
  // taken and dropped, so it cannot surface at a later check.
  bool Fail(int code) {
    description_.error = DescriptionError{code, testlib::TokenLocation(file_)};
    testlib::TakeIoResult();
    return false;
  }

  // The checkers' fatal I/O check.
  bool Check() {
    if (std::uint16_t code = testlib::TakeIoResult()) {
      description_.error = DescriptionError{code, testlib::TokenLocation(file_)};
      return false;
    }
    return true;
  }

  // Reads 32 bits wide so that a count such as 40000 is seen as out of range instead of wrapping.
  // Errors of the read itself stay pending for the caller's Check.
  bool ReadShort(std::int16_t& value) {
    std::int32_t read = testlib::ReadInteger(file_);
    if (read < -32768 || read > 32767) return Fail(testlib::kErrorRange);
    value = static_cast<std::int16_t>(read);
    return true;
  }

  bool ReadEntry(int entry_number) {
    std::string name(testlib::ReadText(file_, 255).View());
    testlib::SkipLine(file_);
    if (!Check()) return false;

    // The conversion is tested before the line is skipped, so the error's place is taken while the
    // number is still the last thing read.
    std::optional<testlib::Real6> limit = testlib::ExtendedToReal6(testlib::ReadReal(file_));
    if (!limit) return Fail(testlib::kErrorRealTooLarge);
    testlib::SkipLine(file_);
    if (!Check()) return false;
    std::int16_t tests = 0;
    if (!ReadShort(tests)) return false;
    testlib::SkipLine(file_);
    if (!Check()) return false;
    std::int16_t questions = 0;
    if (!ReadShort(questions)) return false;
    testlib::SkipLine(file_);
    if (!Check()) return false;

    // The task is looked up only after all four header lines have been read, so an entry with a
    // broken header adds or changes no task. A failure in the points below does leave the new name
    // and counts in place.
    TaskEntry& task = TaskNamed(name);
    task.name = name;
    task.time_limit = *limit;
    task.tests = tests;
    task.questions = questions;
    task.entry_numbers.push_back(entry_number);
    // The matrix is not cleared first: after an entry with 3 tests, one with 2 overwrites the
    // first two columns and keeps the third.
    for (int q = 1; q <= questions; ++q) {
      for (int t = 1; t <= tests; ++t) {
        std::int16_t points = 0;
        if (!ReadShort(points)) return false;
        // Tested after the number is read, so the place reported is that of the first number with
        // no room in the matrix, and before the store, which would otherwise write past it.
        if (q > testlib::kMaxQuestions || t > testlib::kMaxTests) {
          return Fail(testlib::kErrorRange);
        }
        if (!Check()) return false;
        task.max_points[q][t] = points;
      }
      testlib::SkipLine(file_);
      if (!Check()) return false;
    }
    return true;
  }

  // The reference lasts only until the next task is added, which may move the vector. ReadEntry
  // calls this once per entry and does not keep it.
  TaskEntry& TaskNamed(const std::string& name) {
    std::string key = UpperCased(name);
    for (TaskEntry& task : description_.tasks) {
      if (task.key == key) return task;
    }
    TaskEntry& task = description_.tasks.emplace_back();
    task.key = key;
    return task;
  }

  testlib::TextFile& file_;
  ContestDescription& description_;
};

}  // namespace

double TaskEntry::TimeLimitSeconds() const {
  // The value goes through its decimal text; strtod needs a terminated string, hence the copy.
  testlib::TimeText text = testlib::RealText23(time_limit);
  return std::strtod(std::string(text.data(), text.size()).c_str(), nullptr);
}

int TaskEntry::MaxTotal() const {
  int total = 0;
  // The loops also stop at the matrix size, because an entry that failed with a range error has
  // already stored its larger counts.
  for (int q = 1; q <= questions && q <= testlib::kMaxQuestions; ++q) {
    for (int t = 1; t <= tests && t <= testlib::kMaxTests; ++t) total += max_points[q][t];
  }
  return total;
}

// The pointer leads into tasks, so it is valid only while that vector is neither changed nor
// destroyed; nullptr means no such task.
const TaskEntry* ContestDescription::Find(std::string_view name) const {
  std::string key = UpperCased(name);
  for (const TaskEntry& task : tasks) {
    if (task.key == key) return &task;
  }
  return nullptr;
}

ContestDescription ReadContestDescription(const std::string& directory) {
  ContestDescription description;
  description.directory = directory;
  if (description.directory.empty() || description.directory.back() != '/') {
    description.directory += '/';
  }
  // The reader's block is large; keep it off the stack of whichever thread asks.
  auto file = std::make_unique<testlib::TextFile>();
  std::string path = description.directory + "verseny.dat";
  testlib::OpenRead(*file, path);
  if (std::uint16_t code = testlib::TakeIoResult()) {
    description.error = DescriptionError{code, "open " + path};
    return description;
  }
  DescriptionReader reader(*file, description);
  if (reader.ReadAll()) {
    testlib::CloseText(*file);
    if (std::uint16_t code = testlib::TakeIoResult()) {
      description.error = DescriptionError{code, "close " + path};
    }
  }
  return description;
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Only the ASCII letters change, whatever the locale; other bytes are kept as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

char TestCharacter(int test) {
  // Tests are 1-based and must lie in 1 to 20: test 9 gives '9', test 10 'a' and test 20 'k'.
  return "123456789abcdefghijk"[test - 1];
}

std::string TestFileName(const TaskEntry& task, std::string_view stem, int test) {
  std::string name = task.name;
  name.append(stem).push_back(TestCharacter(test));
  return name;
}

}  // namespace contest
