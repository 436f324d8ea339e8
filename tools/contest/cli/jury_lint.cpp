/*
 * Turns what a checker's walk finds in a test's two jury files into warning lines.
 * JuryFileWarnings picks the walk by the checker's name and gives no warnings when there is none;
 * for each test the walk adds its findings for both files to one list. Describe then goes over
 * that list once per file, keeps the findings with that file's name, reads the file again for the
 * lines they point to, and writes them out, the input's before the answer's.
 */
#include "tools/contest/cli/jury_lint.h"

#include <set>

#include "testlib/results.h"
#include "tools/contest/cli/jury_lines.h"
#include "tools/contest/cli/jury_read.h"
#include "tools/contest/cli/jury_walks.h"

namespace contest {

namespace {

bool CanOpen(const std::string& path) {
  return JuryRead(path).IsOpen();
}

// The end-of-file mark hides what follows it from every checker.
void MarkFinding(const std::string& name, const JuryLines& lines, Findings& found) {
  // A mark with only blanks behind it hides nothing, so it gives no finding.
  if (lines.mark_line == 0 || !lines.text_after_mark) return;
  found.push_back({name, lines.mark_line,
                   "the byte 0x1A here ends the file for the checker: nothing after it is read"});
}

// The findings of one file, each with its line quoted.
void Describe(const std::string& prefix, const std::string& directory, const std::string& name,
              Findings found, bool checker_reads, std::vector<std::string>& warnings) {
  std::set<long> wanted;
  for (const Finding& f : found) {
    if (f.file == name && f.line > 0) wanted.insert(f.line);
  }
  JuryLines lines = ReadJuryLines(directory + name, wanted);
  if (checker_reads) {
    // The list is Describe's own copy, so a mark found in the input is not carried into the
    // answer's turn.
    MarkFinding(name, lines, found);
    if (lines.mark_line != 0 && !lines.quoted.contains(lines.mark_line)) {
      lines = ReadJuryLines(directory + name, {lines.mark_line});
    }
  }
  for (const Finding& f : found) {
    if (f.file != name) continue;
    std::string place = name;
    if (f.line > 0) {
      const auto quoted = lines.quoted.find(f.line);
      place += " line " + std::to_string(f.line) +
               (quoted == lines.quoted.end() ? std::string() : " " + quoted->second);
    }
    warnings.push_back(prefix + place + ": " + f.what);
  }
}

}  // namespace

std::vector<std::string> JuryFileWarnings(const ContestDescription& description,
                                          const TaskEntry& task, std::string_view checker) {
  const CheckerWalk* walk = WalkOf(checker);
  std::vector<std::string> warnings;
  if (walk == nullptr) return warnings;
  for (int t = 1; t <= std::min(task.tests, testlib::kMaxTests); ++t) {
    const TestFiles files{description.directory, TestFileName(task, ".be", t),
                          TestFileName(task, ".ki", t)};
    if (!CanOpen(files.directory + files.input) || !CanOpen(files.directory + files.answer)) {
      continue;  // a problem of its own
    }
    Findings found;
    walk->walk(files, found);
    const std::string prefix = task.name + " test " + std::to_string(t) + ": ";
    Describe(prefix, files.directory, files.input, found, walk->reads_input, warnings);
    Describe(prefix, files.directory, files.answer, found, true, warnings);
  }
  return warnings;
}

}  // namespace contest
