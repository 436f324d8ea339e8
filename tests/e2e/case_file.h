// The end-to-end case files: a compact, diff-friendly description of a contest directory, a
// working directory, how the checker is started, and the exact bytes it must leave. A file
// belongs to a group, which names its cases: a checker's file (checkers/NAME/e2e.cases) is in
// the group NAME, the harness's (tests/e2e/harness.cases) in the group harness.
//
//   # comment
//   fixture NAME            lines shared by the cases that say "use NAME", up to the next
//                           "fixture" or "case"
//   case NAME: what it shows
//   use NAME
//   checker answers         the built program to install (default: the file's group)
//   install TASK.EXE        the name it is installed under in the contest directory
//   contest-path a/b        where the contest directory lies below the case's root
//   start path|bare         argv[0]: the absolute path (default), or the bare name found in PATH
//   host posix              what the case shows exists on POSIX hosts only: skipped when the
//                           Windows programs run under Wine
//   contest FILE = VALUE    a file of the contest directory
//   work FILE = VALUE       a file of the working directory
//   exit N                  expected exit code
//   stdout = STRING         expected standard output
//   expect FILE = STRING    expected working-directory file after the run
//   absent FILE             the working-directory file must not exist after the run
//
// VALUE is STRING, "ticks T S" (an eight-byte time record), "link STRING", "fifo" or "dir",
// optionally followed by "readonly". STRING is one or more C-like quoted pieces (escapes \r,
// \n, \t, \\, \" and \xHH with exactly two hex digits), joined, and may go on over lines that
// start with a quote; {contest} stands for the contest directory's absolute path. In the
// expected bytes of the Wine run it stands for the directory's Windows path (Z:\tmp\...), and a
// "/" right after it for the backslash the Windows programs put there.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct FileEntry {
  enum class Kind { kBytes, kLink, kFifo, kDirectory } kind = Kind::kBytes;
  std::string bytes;  // contents, or the link's target
  bool read_only = false;
};

struct Case {
  std::string group;  // the case file's group
  std::string name;
  std::string source;  // file:line, for failure messages
  std::string checker;
  std::string install_name;
  std::string contest_path = "contest";
  bool start_bare = false;
  bool posix_only = false;
  std::map<std::string, FileEntry> contest_files;
  std::map<std::string, FileEntry> work_files;
  int exit_code = 0;
  std::string expected_stdout;
  std::map<std::string, std::string> expected_files;
  std::vector<std::string> absent_files;
};

// Parses one case file of the given group; a malformed file throws std::runtime_error naming
// the line.
std::vector<Case> ParseCaseFile(const std::string& path, const std::string& group);

// Replaces every {contest} in `text`.
std::string Substitute(std::string text, const std::string& contest_dir);

}  // namespace e2e
