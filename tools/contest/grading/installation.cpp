/*
 * Finds the program installed for a task and says in one line what it is. FindProgram collects the
 * directory's matching names, keeps the executable ones and resolves them to real files. One
 * single file must remain before its embedded identity is read. DescribeProgram turns the
 * resulting state into text.
 */
#include "tools/contest/grading/installation.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "testlib/file_names.h"
#include "tools/contest/grading/checker_identity.h"

namespace contest {

namespace {

namespace fs = std::filesystem;

}  // namespace

InstalledProgram FindProgram(const ContestDescription& description, const TaskEntry& task) {
  std::vector<std::string> names;
  std::error_code error;
  // An error while listing ends the loop without an exception, and the names gathered so far are
  // used.
  for (fs::directory_iterator entry(description.directory, error), end; !error && entry != end;
       entry.increment(error)) {
    std::string name = entry->path().filename().string();
    const std::string upper(testlib::UpperCased(name).View());
    // Only the file's name is upper-cased here, so the key must already be in upper case to match.
    if (upper == task.key || upper == task.key + ".EXE") names.push_back(name);
  }
  // Directory order is unspecified. Sorting makes the candidate list, and the name chosen from
  // several links to one file, the same on every run.
  std::sort(names.begin(), names.end());

  InstalledProgram program;
  for (const std::string& name : names) {
    if (!program.candidates.empty()) program.candidates += ", ";
    program.candidates += name;
  }
  if (names.empty()) return program;

  std::vector<std::string> executables;
  std::set<fs::path> files;
  for (const std::string& name : names) {
    std::string path = description.directory + name;
    // Both tests follow links, so a link counts when its target is an executable regular file, and
    // a dangling link does not.
    if (!fs::is_regular_file(path, error) || ::access(path.c_str(), X_OK) != 0) continue;
    executables.push_back(name);
    // Canonical paths collapse names of one file: TASK and a link task.exe pointing to it give one
    // entry and are not ambiguous.
    files.insert(fs::canonical(path, error));
  }
  if (executables.empty()) {
    program.state = InstalledProgram::State::kNotExecutable;
    return program;
  }
  if (files.size() > 1) {
    program.state = InstalledProgram::State::kAmbiguous;
    return program;
  }

  program.state = InstalledProgram::State::kFound;
  program.path = description.directory + executables.front();
  if (fs::is_symlink(program.path, error)) program.link_target = files.begin()->string();
  // A program without an identity is still found. Its checker name just stays empty.
  if (std::optional<CheckerIdentity> identity = ReadCheckerIdentity(program.path)) {
    program.checker = identity->name;
    program.version = identity->version;
  }
  return program;
}

std::string DescribeProgram(const InstalledProgram& program) {
  switch (program.state) {
    case InstalledProgram::State::kMissing:
      return "no program installed";
    case InstalledProgram::State::kNotExecutable:
      return "not executable: " + program.candidates;
    case InstalledProgram::State::kAmbiguous:
      return "several different programs: " + program.candidates;
    case InstalledProgram::State::kFound:
      break;
  }
  std::string name = fs::path(program.path).filename().string();
  std::string shown = program.checker.empty() ? "not a checker of this build"
                                              : program.checker + " " + program.version;
  shown += " (" + name;
  if (!program.link_target.empty()) shown += " -> " + program.link_target;
  return shown + ")";
}

}  // namespace contest
