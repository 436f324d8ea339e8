// contest: the jury's tool around the checker programs. See docs/contest-tool.md.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/contest/check.h"
#include "tools/contest/grade.h"
#include "tools/contest/parallel.h"

namespace {

constexpr const char* kUsage =
    "usage: contest check CONTEST_DIR [--reference DIR] [-j N]\n"
    "       contest grade CONTEST_DIR WORKDIR... [-j N] [--output DIR]\n"
    "       contest job CONTEST_DIR TASK WORKDIR\n"
    "       contest standings CONTEST_DIR WORKDIR... [--output DIR]\n";

int Usage(std::string_view complaint) {
  std::cerr << "contest: " << complaint << "\n" << kUsage;
  return 2;
}

struct Arguments {
  std::vector<std::string> positional;
  std::optional<int> workers;
  std::optional<std::string> output_dir;
  std::optional<std::string> reference_dir;
};

bool ParseWorkers(std::string_view text, int& workers) {
  if (text.empty() || text.size() > 4) return false;
  workers = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    workers = workers * 10 + (c - '0');
  }
  return workers >= 1;
}

// Options may stand anywhere among the operands; "--" ends them.
std::optional<std::string> Parse(int argc, char** argv, Arguments& arguments) {
  bool options_ended = false;
  for (int i = 2; i < argc; ++i) {
    std::string_view argument = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (options_ended || argument.empty() || argument[0] != '-') {
      arguments.positional.emplace_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "-j" || (argument.size() > 2 && argument.substr(0, 2) == "-j")) {
      std::optional<std::string> count =
          argument.size() > 2 ? std::string(argument.substr(2)) : value();
      int workers = 0;
      if (!count || !ParseWorkers(*count, workers)) return "-j needs a number of jobs from 1";
      arguments.workers = workers;
    } else if (argument == "--output") {
      arguments.output_dir = value();
      if (!arguments.output_dir) return "--output needs a directory";
    } else if (argument == "--reference") {
      arguments.reference_dir = value();
      if (!arguments.reference_dir) return "--reference needs a directory";
    } else {
      return "unknown option " + std::string(argument);
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command");
  const std::string_view command = argv[1];
  Arguments arguments;
  if (std::optional<std::string> complaint = Parse(argc, argv, arguments)) {
    return Usage(*complaint);
  }
  const std::vector<std::string>& operands = arguments.positional;
  const int workers = arguments.workers.value_or(contest::DefaultWorkers());

  if (command == "check") {
    if (operands.size() != 1 || arguments.output_dir) return Usage("check takes CONTEST_DIR");
    return contest::RunCheck({operands[0], arguments.reference_dir, workers});
  }
  if (command == "grade" || command == "standings") {
    if (operands.size() < 2) return Usage(std::string(command) + " takes CONTEST_DIR WORKDIR...");
    if (arguments.reference_dir) return Usage("--reference belongs to check");
    if (command == "standings" && arguments.workers) return Usage("standings runs no jobs");
    contest::GradeOptions options;
    options.contest_dir = operands[0];
    options.work_dirs.assign(operands.begin() + 1, operands.end());
    options.workers = workers;
    options.output_dir = arguments.output_dir.value_or(".");
    options.run_jobs = command == "grade";
    return contest::RunGrade(options);
  }
  if (command == "job") {
    if (operands.size() != 3 || arguments.workers || arguments.output_dir ||
        arguments.reference_dir) {
      return Usage("job takes CONTEST_DIR TASK WORKDIR");
    }
    return contest::RunSingleJob(operands[0], operands[1], operands[2]);
  }
  return Usage("unknown command " + std::string(command));
}
