#include "tools/contest/runner/source_names.h"

#include <algorithm>
#include <utility>

#include "testlib/file_names.h"

namespace contest {

namespace {

// Suffixes that other tools take for a language of the compile map.
constexpr std::pair<std::string_view, std::string_view> kOtherSuffixes[] = {
    {"cc", "cpp"}, {"cxx", "cpp"}, {"c++", "cpp"}, {"cp", "cpp"}, {"pp", "pas"},
    {"p", "pas"},  {"lpr", "pas"}, {"dpr", "pas"}, {"py3", "py"},
};

std::string LowerCased(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return lower;
}

// The language a suffix is taken for: its own, the same in small letters, or one of another
// spelling; empty when it is none.
std::string LanguageOf(std::string_view suffix, const RunConfig& config) {
  const std::string lower = LowerCased(suffix);
  if (config.compile.count(lower) != 0) return lower;
  for (const auto& [other, language] : kOtherSuffixes) {
    if (lower == other) return std::string(language);
  }
  return {};
}

// The task whose name `stem` is in other letters; none when it is a task's name as spelt, or
// no task's.
const TaskEntry* TaskInOtherLetters(std::string_view stem, const std::vector<TaskEntry>& tasks) {
  const std::string key(testlib::UpperCased(stem).View());
  for (const TaskEntry& task : tasks) {
    if (task.key == key) return task.name == stem ? nullptr : &task;
  }
  return nullptr;
}

}  // namespace

NameVerdict JudgeSourceName(std::string_view name, const RunConfig& config,
                            const std::vector<TaskEntry>& tasks) {
  NameVerdict verdict;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return verdict;
  const std::string_view stem = name.substr(0, dot);
  const std::string_view suffix = name.substr(dot + 1);
  const std::string language = LanguageOf(suffix, config);
  if (language.empty()) return verdict;
  const TaskEntry* task = TaskInOtherLetters(stem, tasks);
  if (language == suffix && task == nullptr) {
    verdict.source = SourceName{std::string(stem), language};
    return verdict;
  }
  std::vector<std::string> reasons;
  if (task != nullptr) {
    reasons.push_back("the task is " + task->name + ", and file names are case-sensitive");
  }
  if (LowerCased(suffix) == language && language != suffix) {
    reasons.push_back("the suffix is ." + language + " in small letters");
  } else if (language != suffix) {
    reasons.push_back("contest build compiles " + LanguageList(".", "and"));
  }
  for (const std::string& reason : reasons) {
    verdict.not_built += (verdict.not_built.empty() ? "" : "; ") + reason;
  }
  verdict.rename = (task != nullptr ? task->name : std::string(stem)) + "." + language;
  return verdict;
}

}  // namespace contest
