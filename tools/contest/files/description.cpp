#include "tools/contest/files/description.h"

#include <cstdlib>
#include <memory>

#include "testlib/file_names.h"
#include "testlib/text_reader.h"
#include "testlib/time_text.h"

namespace contest {

namespace {

// Groups the entries by task as the checker of each task applies them: an entry counts when its
// upper-cased name is the task name in force, which is the upper-cased program name until an
// entry gives it its own spelling.
class TaskGrouping final : public testlib::ContestEntrySink {
 public:
  explicit TaskGrouping(ContestDescription& description) : description_(description) {}

  void Take(const testlib::ContestEntry& entry) override {
    const int entry_number = ++description_.entry_count;
    const std::string name(entry.name.View());
    const std::string key(testlib::UpperCased(name).View());
    TaskEntry* task = nullptr;
    for (TaskEntry& known : description_.tasks) {
      if (known.key == key) task = &known;
    }
    if (task == nullptr) {
      task = &description_.tasks.emplace_back();
      task->key = key;
    } else if (task->name != key) {
      // The checker now compares with the spelling of an earlier entry, which this one's
      // upper-cased name cannot equal.
      task->skipped_entry_numbers.push_back(entry_number);
      return;
    }
    task->name = name;
    task->time_limit = entry.time_limit;
    task->tests = entry.tests;
    task->questions = entry.questions;
    task->entry_numbers.push_back(entry_number);
    for (int q = 1; q <= entry.questions; ++q) {
      for (int t = 1; t <= entry.tests; ++t) task->max_points[q][t] = entry.max_points[q][t];
    }
  }

 private:
  ContestDescription& description_;
};

}  // namespace

double TaskEntry::TimeLimitSeconds() const {
  testlib::TimeText text = testlib::RealText23(time_limit);
  return std::strtod(std::string(text.data(), text.size()).c_str(), nullptr);
}

int TaskEntry::MaxTotal() const {
  int total = 0;
  for (int q = 1; q <= questions && q <= testlib::kMaxQuestions; ++q) {
    for (int t = 1; t <= tests && t <= testlib::kMaxTests; ++t) total += max_points[q][t];
  }
  return total;
}

const TaskEntry* ContestDescription::Find(std::string_view name) const {
  const testlib::ShortText<255> key = testlib::UpperCased(name);
  for (const TaskEntry& task : tasks) {
    if (task.key == key.View()) return &task;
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
  TaskGrouping grouping(description);
  description.error = testlib::ReadContestDescription(
      *file, description.directory + std::string(testlib::kContestDescriptionName), grouping);
  return description;
}

std::string TestFileName(const TaskEntry& task, std::string_view stem, int test) {
  std::string name = task.name;
  name.append(stem).push_back(testlib::TestCharacter(test));
  return name;
}

}  // namespace contest
