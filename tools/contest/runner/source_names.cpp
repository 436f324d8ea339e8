#include "tools/contest/runner/source_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>

#include "testlib/file_names.h"
#include "tools/contest/files/file_copy.h"
#include "tools/contest/files/file_paths.h"
#include "tools/contest/files/file_write.h"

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

// A file name as a console line may show it: every control byte as \xHH, so that a name cannot
// end the line or forge the next one.
std::string Shown(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const unsigned char byte : name) {
    if (byte < 0x20 || byte == 0x7F || byte == '\\') {
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

bool HasControlBytes(const std::string& name) {
  return std::any_of(name.begin(), name.end(),
                     [](unsigned char byte) { return byte < 0x20 || byte == 0x7F; });
}

// The names in `dir` in order, "." and ".." left out; `sub_dirs`, when given, gets those that
// are directories themselves, not links to one.
std::vector<std::string> NamesIn(const std::string& dir, std::vector<std::string>* sub_dirs) {
  std::vector<std::string> names;
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(name);
    struct stat info;
    if (sub_dirs != nullptr &&
        ::fstatat(::dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(info.st_mode)) {
      sub_dirs->push_back(name);
    }
  }
  ::closedir(stream);
  std::sort(names.begin(), names.end());
  if (sub_dirs != nullptr) std::sort(sub_dirs->begin(), sub_dirs->end());
  return names;
}

// What looks like a source one folder down: the runner takes programs from the working
// directory itself, so none of these is built.
void SourcesInSubFolders(const std::string& work_dir, const std::vector<std::string>& sub_dirs,
                         const RunConfig& config, const std::vector<TaskEntry>& tasks,
                         std::vector<Skipped>& skipped) {
  for (const std::string& sub : sub_dirs) {
    for (const std::string& name : NamesIn(InDirectory(work_dir, sub), nullptr)) {
      const NameVerdict verdict = JudgeSourceName(name, config, tasks);
      if (!verdict.source && verdict.not_built.empty()) continue;
      const std::string wanted = verdict.source ? name : verdict.rename;
      skipped.push_back({work_dir + ": " + Shown(sub + "/" + name) +
                         ": not built: a source in a sub-folder; move it to " +
                         InDirectory(work_dir, Shown(wanted))});
    }
  }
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

std::vector<Source> FindSources(const std::string& work_dir, const RunConfig& config,
                                const std::vector<TaskEntry>& tasks,
                                std::vector<Skipped>& skipped) {
  std::map<std::string, std::vector<std::string>> by_task;
  std::vector<std::string> sub_dirs;
  for (const std::string& name : NamesIn(work_dir, &sub_dirs)) {
    const NameVerdict verdict = JudgeSourceName(name, config, tasks);
    if (!verdict.source && verdict.not_built.empty()) continue;
    if (HasControlBytes(name)) {
      skipped.push_back({work_dir + ": " + Shown(name) +
                         ": a name with control characters, not built; rename it"});
    } else if (!verdict.source) {
      skipped.push_back({work_dir + ": " + name + ": not built: " + verdict.not_built +
                         "; rename it to " + verdict.rename});
    } else {
      by_task[verdict.source->task].push_back(verdict.source->language);
    }
  }
  std::vector<Source> sources;
  for (auto& [task, languages] : by_task) {
    if (languages.size() > 1) {
      std::sort(languages.begin(), languages.end());
      std::string names;
      for (const std::string& language : languages) {
        names += (names.empty() ? "" : " and ") + task + "." + language;
      }
      skipped.push_back({work_dir + ": " + names + ": one source per task, so none was built",
                         static_cast<int>(languages.size())});
      continue;
    }
    sources.push_back({work_dir, task, languages.front()});
  }
  SourcesInSubFolders(work_dir, sub_dirs, config, tasks, skipped);
  return sources;
}

}  // namespace contest
