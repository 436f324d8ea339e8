// The tool's command line: a table of subcommands, each with its operands, options, help text
// and exit codes, and one parser for all of them. The help texts are the tool's manual: they
// keep a plain shape (usage line, description, options, exit status) that reads on a terminal
// and converts to a manual page.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace contest {

struct Option {
  std::string_view long_name;   // "output" for --output
  char short_name = 0;          // 'j' for -j, or 0
  std::string_view value_name;  // "DIR" when the option takes a value; empty for a flag
  std::string_view help;
};

struct ExitCode {
  int code = 0;
  std::string_view meaning;
};

// The exit code of every command line the parser refuses.
inline constexpr int kUsageExit = 2;

class Invocation;

struct Command {
  std::string_view name;
  std::string_view operands;  // as the usage line names them: "CONTEST_DIR WORKDIR..."
  std::size_t min_operands = 0;
  std::size_t max_operands = 0;  // kAnyNumber for no upper bound
  std::string_view summary;      // one line for the tool's list of commands
  std::string_view description;  // paragraphs, lines of at most 79 characters
  std::vector<Option> options;   // --help is added to every command
  std::vector<ExitCode> exit_codes;
  int (*run)(const Invocation&) = nullptr;

  static constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);
};

// One parsed command line of one command.
class Invocation {
 public:
  Invocation(std::string_view tool_name, const Command& command, std::vector<std::string> operands,
             std::map<std::string, std::string, std::less<>> values)
      : tool_name_(tool_name),
        command_(command),
        operands_(std::move(operands)),
        values_(std::move(values)) {}

  const Command& command() const { return command_; }
  const std::vector<std::string>& operands() const { return operands_; }
  // The value of an option by its long name, when it was given.
  std::optional<std::string> Value(std::string_view long_name) const;
  bool Has(std::string_view long_name) const { return values_.count(long_name) > 0; }

  // Writes "contest COMMAND: COMPLAINT" and where to find the usage to standard error, and
  // returns kUsageExit.
  int Refuse(std::string_view complaint) const;

 private:
  std::string_view tool_name_;
  const Command& command_;
  std::vector<std::string> operands_;
  std::map<std::string, std::string, std::less<>> values_;
};

struct Tool {
  std::string_view name;         // "contest"
  std::string_view version;      // the project's version
  std::string_view summary;      // what the tool is, one line
  std::string_view description;  // paragraphs after the list of commands
  std::span<const Command> commands;
  std::vector<ExitCode> exit_codes;  // what every command's codes have in common
  // Installed files a reader of the help should know of: a path and what it holds.
  std::vector<std::pair<std::string, std::string>> files;
};

// `text` as a paragraph of a description: lines of at most 79 characters, each ended by a line
// break.
std::string Paragraph(std::string_view text);

// The tool's help: usage, description, the commands, the global options, where each command's
// help is found.
std::string ToolHelp(const Tool& tool);
// One command's help: usage line, description, options, exit status.
std::string CommandHelp(const Tool& tool, const Command& command);

// Parses argv (argv[0] is the tool) and runs the command it names; returns the exit code.
// Help goes to standard output with exit code 0, complaints to standard error with kUsageExit.
int RunCommandLine(const Tool& tool, int argc, const char* const* argv);

// A count of jobs from 1 to 9999 given as plain decimal digits.
std::optional<int> ParseJobCount(std::string_view text);

}  // namespace contest
