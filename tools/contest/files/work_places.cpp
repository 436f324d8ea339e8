#include "tools/contest/files/work_places.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <system_error>
#include <utility>

#include "testlib/file_names.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

// A directory holding a contestant's program, time record or grade file of one of the tasks:
// a working directory, also when it is not among those named (a glob put a directory named
// "--output" before it, and it became the option's value).
bool HoldsContestantFiles(const fs::path& dir, const std::vector<TaskEntry>& tasks) {
  for (const TaskEntry& task : tasks) {
    for (const char* suffix : {".exe", ".st1", ".grd"}) {
      struct stat info;
      if (::lstat((dir / (task.name + suffix)).c_str(), &info) == 0) return true;
    }
  }
  return false;
}

using FileIds = std::map<std::pair<dev_t, ino_t>, std::string>;

// What a list of directories may have taken in by mistake, and what to do.
constexpr const char* kOnlyContestants =
    "name only contestants' directories (a glob over directories may have taken it in)";

// The name of a task's program as checkers are installed: the task's name, or it with .exe,
// in any letter case; the task's key, or empty.
std::string ProgramOf(const std::string& name, const std::vector<TaskEntry>& tasks) {
  const std::string upper(testlib::UpperCased(name).View());
  for (const TaskEntry& task : tasks) {
    if (upper == task.key || upper == task.key + ".EXE") return task.key;
  }
  return {};
}

// The files the contest directory's programs are, links followed, by the task they grade.
FileIds InstalledPrograms(const ContestDescription& contest) {
  FileIds programs;
  DIR* dir = ::opendir(contest.directory.c_str());
  if (dir == nullptr) return programs;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string task = ProgramOf(entry->d_name, contest.tasks);
    struct stat info;
    if (!task.empty() && ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 &&
        S_ISREG(info.st_mode)) {
      programs.emplace(std::make_pair(info.st_dev, info.st_ino), task);
    }
  }
  ::closedir(dir);
  return programs;
}

// A test input of one of the contest's tasks, as the jury names it.
bool IsTestInput(const std::string& name, const std::vector<TaskEntry>& tasks) {
  for (const TaskEntry& task : tasks) {
    for (int test = 1; test <= task.tests; ++test) {
      if (name == TestFileName(task, ".be", test)) return true;
    }
  }
  return false;
}

// What in `work_dir` is the contest's and never a contestant's: a test input (a plain file,
// as the jury leaves it), or one of the contest's installed checkers under a program's name.
// The words for the first such file, or empty.
std::string HeldContestFile(const std::string& work_dir, const ContestDescription& contest,
                            const FileIds& programs) {
  DIR* dir = ::opendir(work_dir.c_str());
  if (dir == nullptr) return {};
  std::string held;
  while (const dirent* entry = held.empty() ? ::readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    struct stat info;
    if (IsTestInput(name, contest.tasks) &&
        ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      held = name + ", a test input of the contest";
    } else if (!ProgramOf(name, contest.tasks).empty() &&
               ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0) {
      auto found = programs.find(std::make_pair(info.st_dev, info.st_ino));
      if (found != programs.end()) {
        held = name + ", the checker installed for task " + found->second;
      }
    }
  }
  ::closedir(dir);
  return held;
}

bool HoldsContestDescription(const std::string& dir) {
  struct stat info;
  return ::lstat((fs::path(dir) / testlib::kContestDescriptionName).c_str(), &info) == 0;
}

}  // namespace

bool CheckWorkDirs(std::string_view command, const std::vector<std::string>& work_dirs) {
  std::map<std::pair<dev_t, ino_t>, std::string> seen;
  for (const std::string& dir : work_dirs) {
    struct stat info;
    if (::stat(dir.c_str(), &info) != 0) {
      std::cerr << "contest " << command << ": working directory " << dir << ": "
                << (errno == ENOENT ? "no such directory" : std::strerror(errno)) << "\n";
      return false;
    }
    if (!S_ISDIR(info.st_mode)) {
      std::cerr << "contest " << command << ": working directory " << dir << ": not a directory\n";
      return false;
    }
    auto [earlier, added] = seen.emplace(std::make_pair(info.st_dev, info.st_ino), dir);
    if (!added) {
      std::cerr << "contest " << command << ": " << earlier->second << " and " << dir
                << " are the same directory\n";
      return false;
    }
    if (HoldsContestDescription(dir)) {
      std::cerr << "contest " << command << ": the working directory " << dir << " holds "
                << testlib::kContestDescriptionName
                << ", so it is a contest directory, not a contestant's; " << kOnlyContestants
                << "\n";
      return false;
    }
  }
  return true;
}

bool CheckWorkDirs(std::string_view command, const std::vector<std::string>& work_dirs,
                   const ContestDescription& contest) {
  struct stat contest_info;
  if (::stat(contest.directory.c_str(), &contest_info) == 0) {
    for (const std::string& dir : work_dirs) {
      struct stat info;
      if (::stat(dir.c_str(), &info) == 0 && info.st_dev == contest_info.st_dev &&
          info.st_ino == contest_info.st_ino) {
        std::cerr << "contest " << command << ": the working directory " << dir
                  << " is the contest directory; " << kOnlyContestants << "\n";
        return false;
      }
    }
  }
  if (!CheckWorkDirs(command, work_dirs)) return false;
  const FileIds programs = InstalledPrograms(contest);
  for (const std::string& dir : work_dirs) {
    const std::string held = HeldContestFile(dir, contest, programs);
    if (!held.empty()) {
      std::cerr << "contest " << command << ": the working directory " << dir << " holds " << held
                << ", so it is no contestant's; " << kOnlyContestants
                << ", or remove the contest's files from it\n";
      return false;
    }
  }
  return true;
}

bool CheckOutputDir(std::string_view command, const std::string& output_dir,
                    const ContestDescription& description,
                    const std::vector<std::string>& work_dirs) {
  std::map<std::pair<dev_t, ino_t>, std::string> refused;
  struct stat info;
  if (::stat(description.directory.c_str(), &info) == 0) {
    refused.emplace(std::make_pair(info.st_dev, info.st_ino), "the contest directory");
  }
  for (const std::string& dir : work_dirs) {
    if (::stat(dir.c_str(), &info) == 0) {
      refused.emplace(std::make_pair(info.st_dev, info.st_ino), "the working directory " + dir);
    }
  }
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::absolute(output_dir, error), error);
  if (error) path = fs::absolute(output_dir, error).lexically_normal();
  for (;; path = path.parent_path()) {
    if (::stat(path.c_str(), &info) == 0) {
      auto found = refused.find(std::make_pair(info.st_dev, info.st_ino));
      std::string what = found != refused.end() ? found->second : "";
      if (what.empty() && S_ISDIR(info.st_mode) && HoldsContestantFiles(path, description.tasks)) {
        what = "a working directory (" + path.string() + " holds a contestant's files)";
      }
      if (!what.empty()) {
        // The jury may have meant this --output, or a glob may have put a directory named
        // "--output" before the working directories and made the next one its value.
        std::cerr << "contest " << command << ": the output directory " << output_dir
                  << " is or lies in " << what
                  << "; name another with --output (and if a directory named --output came "
                     "before it in a list of directories, end the options with -- before the "
                     "list)\n";
        return false;
      }
    }
    if (path == path.parent_path()) return true;
  }
}

}  // namespace contest
