/*
 * Turns an argument vector into a call of one command's run function, and prints help or a
 * complaint when there is nothing to run. RunCommandLine answers tool-wide requests itself, looks
 * up the command in the table, has Parse sort the remaining arguments into operands and option
 * values, and wraps these in an Invocation. Help texts are built from the same table: labels and
 * texts go in rows to Columns, which leaves line breaking to Wrapped. Complaints found by Parse
 * travel back as strings and are printed in one place, Invocation::Refuse.
 */
#include "tools/contest/cli/command_line.h"

#include <algorithm>
#include <iostream>

#include "tools/contest/files/decimal.h"

namespace contest {

namespace {

constexpr std::size_t kLineWidth = 79;

// OptionsOf adds this to each command's options and ToolHelp lists it, but RunCommandLine compares
// the first argument with the literals "--help" and "-h", so a change of spelling has to be made
// there too.
const Option kHelpOption = {"help", 'h', "", "show this help and exit"};

// `text` broken into lines of at most kLineWidth columns; the first line continues after
// `first` columns already written, the others start `indent` blanks in.
std::string Wrapped(std::string_view text, std::size_t first, std::size_t indent) {
  std::string out;
  std::size_t column = first;
  bool line_start = true;
  while (!text.empty()) {
    std::size_t end = text.find(' ');
    std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Runs of blanks yield empty words, which are dropped, so the output has single blanks
    // whatever the spacing of `text`.
    if (word.empty()) continue;
    // The 1 is the blank before the word: at column 70 a word of 8 ends at 79 and stays, one of 9
    // moves to the next line. The first word of a line is never moved, so a word wider than the
    // line is written whole and overruns it.
    if (!line_start && column + 1 + word.size() > kLineWidth) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      line_start = true;
    }
    if (!line_start) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_start = false;
  }
  return out;
}

std::string OptionLabel(const Option& option) {
  // Four blanks hold the place of "-j, ", so long names line up whether or not there is a short
  // one: "-j, --jobs=N" above "    --output=DIR".
  std::string label = "    ";
  if (option.short_name != 0) {
    label[0] = '-';
    label[1] = option.short_name;
    label[2] = ',';
  }
  label += "--";
  label += option.long_name;
  if (!option.value_name.empty()) {
    label += '=';
    label += option.value_name;
  }
  return label;
}

// Two-column list: labels padded to one width, texts wrapped beside them.
std::string Columns(const std::vector<std::pair<std::string, std::string_view>>& rows) {
  std::size_t width = 0;
  for (const auto& [label, text] : rows) width = std::max(width, label.size());
  std::string out;
  for (const auto& [label, text] : rows) {
    // Two blanks before the label and at least two after it: with a longest label of 12, all texts
    // start at column 16. That length serves Wrapped both as the column already reached and as the
    // indent of continuation lines.
    std::string line = "  " + label + std::string(width - label.size() + 2, ' ');
    out += line + Wrapped(text, line.size(), line.size()) + "\n";
  }
  return out;
}

std::string UsageLine(const Tool& tool, const Command& command) {
  std::string line =
      "Usage: " + std::string(tool.name) + " " + std::string(command.name) + " [OPTION]...";
  if (!command.operands.empty()) {
    line += ' ';
    line += command.operands;
  }
  return line;
}

std::vector<Option> OptionsOf(const Command& command) {
  std::vector<Option> options = command.options;
  options.push_back(kHelpOption);
  return options;
}

// The pointer refers into the tool's own table, so it is valid as long as that table is.
const Command* FindCommand(const Tool& tool, std::string_view name) {
  for (const Command& command : tool.commands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

int RefuseToolLine(const Tool& tool, std::string_view complaint) {
  std::cerr << tool.name << ": " << complaint << "\nRun '" << tool.name
            << " --help' for the commands.\n";
  return kUsageExit;
}

// What a command line asks of one command: help, or a run with these operands and options.
struct Parsed {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> values;
};

// Options may stand anywhere among the operands, as --name=value, --name value, -xvalue or
// -x value; "--" ends them, so an operand may begin with a dash.
std::optional<std::string> Parse(const Command& command, int argc, const char* const* argv,
                                 Parsed& parsed) {
  const std::vector<Option> options = OptionsOf(command);
  bool options_ended = false;
  // argv[0] is the tool and argv[1] the command, which RunCommandLine has already looked up.
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // An empty argument or a lone "-" is too short to be an option and counts as an operand.
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      parsed.operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    const Option* option = nullptr;
    std::optional<std::string> value;
    std::string spelled;
    if (argument.substr(0, 2) == "--") {
      std::string_view name = argument.substr(2);
      // Only the first '=' separates: --output=a=b gives the value "a=b", and --output= gives an
      // empty value, which still counts as given.
      std::size_t equals = name.find('=');
      if (equals != std::string_view::npos) {
        value = std::string(name.substr(equals + 1));
        name = name.substr(0, equals);
      }
      spelled = "--" + std::string(name);
      for (const Option& candidate : options) {
        if (candidate.long_name == name) option = &candidate;
      }
    } else {
      spelled = std::string(argument.substr(0, 2));
      for (const Option& candidate : options) {
        // Options without a short name hold 0 here and cannot match, since a character inside an
        // argument is never 0.
        if (candidate.short_name == argument[1]) option = &candidate;
      }
      if (option != nullptr && argument.size() > 2) {
        if (option->value_name.empty()) {
          return "option " + spelled + " takes no value; write the options one by one";
        }
        // All that follows the letter is the value, so -j4 gives "4" and -j=4 gives "=4".
        value = std::string(argument.substr(2));
      }
    }
    if (option == nullptr) {
      return "unknown option " + spelled + " (an operand that begins with a dash follows --)";
    }
    if (option->value_name.empty()) {
      if (value) return "option " + spelled + " takes no value";
      // A flag is stored with an empty value, so Has finds it by its key.
      value = "";
    } else if (!value) {
      if (i + 1 >= argc) {
        return "option " + spelled + " needs a value: " + spelled + " " +
               std::string(option->value_name);
      }
      // The next argument is taken as it stands, even if it begins with a dash: after --output,
      // "--help" or "--" is the value and loses its usual meaning.
      value = argv[++i];
    }
    // The key is the long name however the option was spelled, so -j 1 --jobs=2 is refused as a
    // repeat.
    auto [earlier, added] = parsed.values.emplace(std::string(option->long_name), *value);
    if (!added) return "option " + spelled + " is given twice";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> Invocation::Value(std::string_view long_name) const {
  auto found = values_.find(long_name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

int Invocation::Refuse(std::string_view complaint) const {
  std::cerr << tool_name_ << " " << command_.name << ": " << complaint << "\nRun '" << tool_name_
            << " " << command_.name << " --help' for its usage.\n";
  return kUsageExit;
}

std::string Paragraph(std::string_view text) {
  return Wrapped(text, 0, 0) + "\n";
}

std::string ToolHelp(const Tool& tool) {
  const std::string name(tool.name);
  std::string help = "Usage: " + name + " COMMAND [OPTION]... [OPERAND]...\n";
  help += "  or:  " + name + " --help | --version\n";
  help += std::string(tool.summary) + "\n\nCommands:\n";
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const Command& command : tool.commands) {
    std::string label(command.name);
    if (!command.operands.empty()) {
      label += ' ';
      label += command.operands;
    }
    rows.emplace_back(label, command.summary);
  }
  help += Columns(rows);
  help += '\n';
  help += tool.description;
  help += "\nOptions:\n";
  help += Columns({{OptionLabel(kHelpOption), kHelpOption.help},
                   {"    --version", "show the version and exit"}});
  help += "\nExit status:\n";
  rows.clear();
  for (const ExitCode& exit : tool.exit_codes)
    rows.emplace_back(std::to_string(exit.code), exit.meaning);
  help += Columns(rows);
  if (!tool.files.empty()) {
    help += "\nFiles:\n";
    rows.clear();
    // Bound by reference because the rows keep only a view of `what`; a copy would be gone before
    // Columns reads it.
    for (const auto& [path, what] : tool.files) rows.emplace_back(path, what);
    help += Columns(rows);
  }
  help += "\nRun '" + name + " COMMAND --help' for the options and exit codes of a command.\n";
  return help;
}

std::string CommandHelp(const Tool& tool, const Command& command) {
  std::string summary(command.summary);
  // Summaries are written in lower case and without a final period for the command list; here the
  // first ASCII letter is raised and the period added.
  if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z') summary[0] -= 'a' - 'A';
  std::string help = UsageLine(tool, command) + "\n" + summary + ".\n";
  if (!command.description.empty()) {
    help += '\n';
    help += command.description;
  }
  help += "\nOptions:\n";
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const Option& option : OptionsOf(command))
    rows.emplace_back(OptionLabel(option), option.help);
  help += Columns(rows);
  if (!command.exit_codes.empty()) {
    help += "\nExit status:\n";
    rows.clear();
    for (const ExitCode& exit : command.exit_codes) {
      rows.emplace_back(std::to_string(exit.code), exit.meaning);
    }
    help += Columns(rows);
  }
  return help;
}

int RunCommandLine(const Tool& tool, int argc, const char* const* argv) {
  if (argc < 2) return RefuseToolLine(tool, "no command given");
  const std::string_view first = argv[1];
  if (first == "--help" || first == "-h") {
    std::cout << ToolHelp(tool);
    return 0;
  }
  if (first == "--version") {
    std::cout << tool.name << " " << tool.version << "\n";
    return 0;
  }
  const Command* command = FindCommand(tool, first);
  if (command == nullptr) {
    if (!first.empty() && first[0] == '-') {
      return RefuseToolLine(tool, "options follow the command: " + std::string(tool.name) +
                                      " COMMAND " + std::string(first) + " ...");
    }
    return RefuseToolLine(tool, "unknown command `" + std::string(first) + "`");
  }

  Parsed parsed;
  std::optional<std::string> complaint = Parse(*command, argc, argv, parsed);
  // Built before the complaint is looked at, because Refuse needs the tool and command names. The
  // operands are copied, so parsed.operands can still be read below.
  Invocation invocation(tool.name, *command, parsed.operands, parsed.values);
  if (complaint) return invocation.Refuse(*complaint);
  // Asked before operands are counted, so help needs none; a complaint from Parse still comes
  // first.
  if (invocation.Has(kHelpOption.long_name)) {
    std::cout << CommandHelp(tool, *command);
    return 0;
  }
  const std::size_t given = parsed.operands.size();
  if (given < command->min_operands || given > command->max_operands) {
    std::string expected = "expects " + std::string(command->operands) + "; ";
    if (given < command->min_operands) {
      return invocation.Refuse(
          expected + (given == 0 ? std::string("none given") : std::to_string(given) + " given"));
    }
    // The index is that of the first surplus operand: with a maximum of 1, "a b" names "b". It is
    // in range because given exceeds max_operands, which cannot happen with kAnyNumber.
    return invocation.Refuse(expected + "unexpected operand `" +
                             parsed.operands[command->max_operands] + "`");
  }
  return command->run(invocation);
}

std::optional<int> ParseJobCount(std::string_view text) {
  // Four characters at most keep the count within 9999, so the cast to int cannot overflow. The
  // limit is on length, not value: "0001" is 1, "00001" is refused.
  const std::optional<std::uint64_t> count = text.size() <= 4 ? ParseDecimal(text) : std::nullopt;
  if (!count || *count < 1) return std::nullopt;
  return static_cast<int>(*count);
}

}  // namespace contest
