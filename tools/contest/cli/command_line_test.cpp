// The tool's command line as a jury meets it: help, version, option spellings, "--", and
// complaints that say what to fix.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/contest/cli/command_line.h"
#include "tools/contest/test_support.h"

namespace contest {
namespace {

namespace fs = std::filesystem;
using fixtures::RunTool;
using fixtures::TempDir;
using fixtures::ToolRun;

// The names in the "Commands:" section of `contest --help`.
std::vector<std::string> CommandsInHelp(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream lines(help.substr(help.find("\nCommands:\n") + 11));
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    if (line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return names;
}

TEST(CommandLine, HelpForTheToolAndEveryCommand) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: contest COMMAND [OPTION]... [OPERAND]...\n", 0), 0u) << help.out;
  EXPECT_EQ(RunTool({"-h"}).out, help.out);

  const std::vector<std::string> commands = CommandsInHelp(help.out);
  EXPECT_EQ(commands, (std::vector<std::string>{"check", "grade", "job", "standings", "status",
                                                "build", "run", "run-job", "host-check"}));
  std::vector<std::string> texts = {help.out};
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const ToolRun long_form = RunTool({command, "--help"});
    EXPECT_EQ(long_form.exit_code, 0);
    // The operands follow, on the same line, when the command takes any.
    const std::string usage = "Usage: contest " + command + " [OPTION]...";
    EXPECT_EQ(long_form.out.rfind(usage, 0), 0u);
    EXPECT_NE(std::string(" \n").find(long_form.out[usage.size()]), std::string::npos);
    EXPECT_NE(long_form.out.find("\nOptions:\n"), std::string::npos);
    EXPECT_NE(long_form.out.find("\nExit status:\n  0  "), std::string::npos);
    // Help comes before everything else: no operands are needed, and none are looked at.
    EXPECT_EQ(RunTool({command, "-h"}).out, long_form.out);
    EXPECT_EQ(RunTool({command, "no-such-dir", "--help"}).out, long_form.out);
    texts.push_back(long_form.out);
  }
  // Plain text that fits a terminal and a manual page: printable ASCII, lines of at most 79.
  for (const std::string& text : texts) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79u) << line;
      for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
    }
  }
}

TEST(CommandLine, VersionIsTheProjects) {
  const ToolRun run = RunTool({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, std::string("contest ") + GRADING_VERSION + "\n");
}

// Every refused command line exits 2 with one line that says what is wrong and how to fix it,
// then where the usage is.
TEST(CommandLine, ComplaintsSayWhatToFix) {
  struct Case {
    std::vector<std::string> arguments;
    std::string complaint;
  };
  const Case cases[] = {
      {{}, "contest: no command given\nRun 'contest --help' for the commands.\n"},
      {{"frobnicate", "a"}, "contest: unknown command `frobnicate`\n"},
      {{"-j4", "check", "a"}, "contest: options follow the command: contest COMMAND -j4 ...\n"},
      {{"check"}, "contest check: expects CONTEST_DIR; none given\n"},
      {{"check", "a", "b"}, "contest check: expects CONTEST_DIR; unexpected operand `b`\n"},
      {{"grade", "a"}, "contest grade: expects CONTEST_DIR WORKDIR...; 1 given\n"},
      {{"check", "a", "-j", "0"},
       "contest check: -j takes a number of jobs from 1 to 9999, not `0`\n"},
      {{"check", "a", "--jobs=two"},
       "contest check: -j takes a number of jobs from 1 to 9999, not `two`\n"},
      {{"check", "a", "-j"}, "contest check: option -j needs a value: -j N\n"},
      {{"grade", "a", "b", "--output"},
       "contest grade: option --output needs a value: --output DIR\n"},
      {{"check", "a", "--frob"},
       "contest check: unknown option --frob (an operand that begins with a dash follows --)\n"},
      {{"standings", "a", "b", "-j", "2"},
       "contest standings: unknown option -j (an operand that begins with a dash follows --)\n"},
      {{"check", "a", "--help=yes"}, "contest check: option --help takes no value\n"},
      {{"check", "a", "-hj"},
       "contest check: option -h takes no value; write the options one by one\n"},
      {{"grade", "a", "b", "--output=x", "--output", "y"},
       "contest grade: option --output is given twice\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
              c.complaint.substr(0, c.complaint.find('\n') + 1));
    if (c.complaint.find("\nRun") != std::string::npos) {
      EXPECT_EQ(run.err, c.complaint);
    }
  }
}

// --opt=value and --opt value are one option; after "--" a word that looks like an option is
// an operand, so a directory may be called "-j1".
TEST(CommandLine, OptionSpellingsAndTheEndOfOptions) {
  TempDir cwd;
  const std::string contest = cwd / "-j1";
  fs::create_directory(contest);
  fixtures::WriteAnswersContest(contest, 1);
  TempDir reference;
  fixtures::WriteAnswersContestant(reference.Path(), {true});

  const ToolRun spaced =
      RunTool({"check", "--reference", reference.Path(), "--", "-j1"}, cwd.Path());
  EXPECT_EQ(spaced.exit_code, 0) << spaced.out << spaced.err;
  EXPECT_NE(spaced.out.find("Contest " + contest + "/\n"), std::string::npos) << spaced.out;
  EXPECT_NE(spaced.out.find("every dry run and reference output passed"), std::string::npos);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"check", "--reference=" + reference.Path(), "--jobs=1", "--",
                                 "-j1"},
        std::vector<std::string>{"check", "-j1", "--reference", reference.Path(), "./-j1"},
        std::vector<std::string>{"check", "-j", "1", "--", "-j1",
                                 "--reference=" + reference.Path()}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ToolRun run = RunTool(arguments, cwd.Path());
    if (arguments.back() == "--reference=" + reference.Path()) {
      // After "--" even this is an operand: one too many.
      EXPECT_EQ(run.exit_code, 2);
      EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                "contest check: expects CONTEST_DIR; unexpected operand `--reference=" +
                    reference.Path() + "`");
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    std::string out = run.out;
    std::string expected = spaced.out;
    if (arguments.back() == "./-j1") {
      // The same directory, reached by another spelling.
      expected.replace(expected.find(contest), contest.size(), cwd.Path() + "/./-j1");
    }
    EXPECT_EQ(out, expected);
  }
}

// Plain digits, one to four of them, of a count from 1.
TEST(CommandLine, JobCountsAreOneToFourDigits) {
  const std::pair<std::string_view, std::optional<int>> cases[] = {
      {"1", 1},
      {"9999", 9999},
      {"0001", 1},
      {"10000", std::nullopt},
      {"00001", std::nullopt},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"+4", std::nullopt},
      {"-1", std::nullopt},
      {" 4", std::nullopt},
      {"4 ", std::nullopt},
      {"4x", std::nullopt},
  };
  for (const auto& [text, count] : cases) {
    EXPECT_EQ(ParseJobCount(text), count) << "\"" << text << "\"";
  }
}

}  // namespace
}  // namespace contest
