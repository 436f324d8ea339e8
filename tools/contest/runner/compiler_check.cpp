/*
 * Looks for the compilers in two steps: the compile commands are split into the programs they
 * start, without running them, and a shell in a box is asked which of those it cannot find. Both
 * steps work on one list without duplicates, so a single box answers for all languages. The
 * missing names are then matched with the languages again, so that each message can name the
 * run.conf entry to change.
 */
#include "tools/contest/runner/compiler_check.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>

namespace contest {

namespace {

constexpr std::string_view kOperators = ";|&()";
// A word with any other byte, such as a quote, $ or *, may mean something else to the shell than
// its text. These bytes also leave out the newline, which separates the names in the box's answer.
constexpr std::string_view kPlainBytes =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./+-";

// Far more than the names of every program looked for.
constexpr std::size_t kAnswerCap = 1 << 16;

// The same PATH as the compile commands get.
constexpr const char* kSandboxPath = "/usr/bin:/bin";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Prints each program that `command -v` does not find, one a line.
constexpr const char* kLookFor =
    "for program; do command -v \"$program\" >/dev/null 2>&1 || printf '%s\\n' \"$program\"; done";

// The programs the box did not find; nothing, with `why`, when it could not look.
std::optional<std::vector<std::string>> NotFound(const std::vector<std::string>& programs,
                                                 SandboxSlot& slot, std::optional<int> cpu,
                                                 std::string& why) {
  // The answer is read and the box removed before the outcome is judged, so a failed look leaves
  // by the same cleanup as a good one.
  const std::string box = slot.NewBox(1 << 20, why);
  if (box.empty()) return std::nullopt;
  SandboxRun run;
  run.box = box;
  // The last "sh" becomes $0; the programs added after it become $1 and on, which a `for` without
  // `in` goes through. They are arguments, not script text, so the shell does not parse them.
  run.command = {"/bin/sh", "-c", kLookFor, "sh"};
  run.command.insert(run.command.end(), programs.begin(), programs.end());
  run.environment = {std::string("PATH=") + kSandboxPath, "HOME=/box", "TMPDIR=/box", "LC_ALL=C"};
  run.output_file = box + ".found";  // beside the box, out of its sight
  run.cpu = cpu;
  run.limits = CompilerLimits();
  const SandboxOutcome outcome = slot.Run(run);
  std::ifstream answer(run.output_file, std::ios::binary);
  std::string text(kAnswerCap, '\0');
  answer.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cut to what was really read; the zero bytes left of the buffer would otherwise count as text.
  text.resize(static_cast<std::size_t>(answer.gcount()));
  ::unlink(run.output_file.c_str());
  // Has its own string, so that a box that cannot be removed does not overwrite `why`.
  std::string left;
  slot.RemoveBox(box, left);
  // A missing program does not make the shell fail, as the printf after || succeeds. Another exit
  // code than 0 therefore means the look itself went wrong, and an empty answer must not pass for
  // "all found".
  if (outcome.end != SandboxOutcome::End::kExited || outcome.exit_code != 0) {
    why = outcome.end == SandboxOutcome::End::kFailed ? outcome.failure
                                                      : "the shell did not end normally";
    return std::nullopt;
  }
  std::vector<std::string> missing;
  // Only text closed by a newline counts as a name: "gcc\nfpc\n" gives gcc and fpc.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    missing.push_back(text.substr(start, end - start));
  }
  return missing;
}

}  // namespace

std::vector<std::string> CommandPrograms(std::string_view command) {
  std::vector<std::string> programs;
  bool at_start = true;  // of a simple command
  std::size_t at = 0;
  while (at < command.size()) {
    const char c = command[at];
    if (IsBlank(c)) {
      ++at;
      continue;
    }
    if (kOperators.find(c) != std::string_view::npos) {
      // && and || pass here twice, once for each byte, which changes nothing the second time.
      at_start = true;
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < command.size() && !IsBlank(command[end]) &&
           kOperators.find(command[end]) == std::string_view::npos) {
      ++end;
    }
    const std::string word(command.substr(at, end - at));
    at = end;
    if (!at_start) continue;
    const std::size_t equals = word.find('=');
    // `at_start` stays true, so in "CC=gcc make prog" the word make is still taken as the program.
    if (equals != std::string::npos && equals > 0) continue;  // NAME=VALUE before the program
    // Cleared before the word is judged: when the program is "$CC", its first argument must not be
    // taken in its place.
    at_start = false;
    if (word.find_first_not_of(kPlainBytes) != std::string::npos) continue;
    if (std::find(programs.begin(), programs.end(), word) == programs.end()) {
      programs.push_back(word);
    }
  }
  return programs;
}

bool CompilersInstalled(const std::set<std::string>& languages, const RunConfig& config,
                        SandboxSlot& slot, std::optional<int> cpu) {
  std::vector<std::string> programs;
  for (const std::string& language : languages) {
    for (const std::string& program : CommandPrograms(config.compile.at(language))) {
      if (std::find(programs.begin(), programs.end(), program) == programs.end()) {
        programs.push_back(program);
      }
    }
  }
  if (programs.empty()) return true;
  std::string why;
  const std::optional<std::vector<std::string>> missing = NotFound(programs, slot, cpu, why);
  if (!missing) {
    std::cerr << "contest build: the compilers could not be looked for in the sandbox: " << why
              << "\n";
    return false;
  }
  // Goes through the commands again because `missing` has lost the languages; a program that two
  // languages need is reported for both.
  for (const std::string& language : languages) {
    for (const std::string& program : CommandPrograms(config.compile.at(language))) {
      if (std::find(missing->begin(), missing->end(), program) == missing->end()) continue;
      std::cerr << "contest build: the compiler " << program << " of compile." << language
                << " is not installed here: the sandbox finds no " << program << " in "
                << kSandboxPath << "; install it (install-prerequisites --build installs those "
                << "of the default commands) or change compile." << language
                << " in run.conf, and build again\n";
    }
  }
  return missing->empty();
}

}  // namespace contest
