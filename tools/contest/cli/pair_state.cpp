/*
 * Judges the run of a task in a working directory against what the run would be made from now, and
 * turns the pairs found out of date into shell commands. The basis is gathered once per contest,
 * so judging a pair reuses the parsed run.conf. Callers collect pairs with Add, and Commands then
 * groups them by step and task, quoting each word that needs it.
 */
#include "tools/contest/cli/pair_state.h"

#include <algorithm>
#include <map>
#include <utility>

namespace contest {

namespace {

// `word` as a POSIX shell reads it back: as it is when it holds nothing the shell acts on.
std::string ShellWord(const std::string& word) {
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./=+,:@%";
  // An empty word must be quoted too, or the shell would drop it and shift the operands after it.
  if (!word.empty() && word.find_first_not_of(kPlain) == std::string::npos) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The operands after "--" when one of them would read as an option.
std::string Operands(const std::vector<std::string>& operands) {
  const bool dashed = std::any_of(operands.begin(), operands.end(), [](const std::string& word) {
    return !word.empty() && word[0] == '-';
  });
  std::string text = dashed ? " --" : "";
  for (const std::string& word : operands) {
    text += ' ';
    text += ShellWord(word);
  }
  return text;
}

}  // namespace

// Keeps a reference to `description`, which must outlive this object. The entries of programs_ and
// jury_ follow the order of its tasks, so one index serves all three.
ContestBasis::ContestBasis(const ContestDescription& description, std::optional<IoMode> io)
    : description_(description), store_(description.directory), io_(io) {
  RunConfigError error;
  config_ = ReadRunConfig(description, error);
  for (const TaskEntry& task : description.tasks) {
    programs_.push_back(FindProgram(description, task));
    jury_.push_back(GradeJuryBasis(description, task, programs_.back()));
  }
}

RunState ContestBasis::RunOf(std::size_t task, const std::string& work_dir) const {
  const TaskEntry& entry = description_.tasks[task];
  if (!config_) {
    // Without a record there is no run to call stale, so the default state is returned.
    if (!store_.Read(work_dir, RunMadeName(entry))) return {};
    return {RunState::Kind::kStale, {"run.conf cannot be read"}};
  }
  const MadeItems basis = RunBasis(entry, config_->LimitsOf(entry.key),
                                   io_.value_or(config_->IoOf(entry.key)), work_dir);
  return StateOfRun(store_, entry, description_.directory, basis, work_dir);
}

std::string FirstReason(const std::vector<std::string>& why) {
  if (why.empty()) return {};
  std::string text = why.front();
  // Three reasons give the first followed by "(and 2 more)".
  if (why.size() > 1) text += " (and " + std::to_string(why.size() - 1) + " more)";
  return text;
}

void OutOfDate::Add(CatchUp step, const std::string& task, const std::string& work_dir) {
  if (step != CatchUp::kNone) pairs_.push_back({step, task, work_dir});
}

std::vector<std::string> OutOfDate::Commands(const std::string& contest_dir,
                                             const std::optional<std::string>& output_dir) const {
  // Runs first: grading follows them in the same command.
  std::map<std::pair<int, std::string>, std::vector<std::string>> groups;
  std::vector<std::pair<int, std::string>> order;
  for (const Pair& pair : pairs_) {
    // Runs get 0 and grades 1, so the sort below puts every run command ahead of the grade
    // commands.
    const std::pair<int, std::string> key{pair.step == CatchUp::kRun ? 0 : 1, pair.task};
    auto [group, added] = groups.try_emplace(key);
    if (added) order.push_back(key);
    group->second.push_back(pair.work_dir);
  }
  std::sort(order.begin(), order.end());
  std::vector<std::string> commands;
  for (const auto& key : order) {
    std::string command = key.first == 0 ? "contest run --task " : "contest grade --task ";
    command += ShellWord(key.second) + (key.first == 0 ? " --grade" : "");
    if (output_dir) command += " --output " + ShellWord(*output_dir);
    std::vector<std::string> operands = {contest_dir};
    const std::vector<std::string>& dirs = groups[key];
    operands.insert(operands.end(), dirs.begin(), dirs.end());
    commands.push_back(command + Operands(operands));
  }
  return commands;
}

}  // namespace contest
