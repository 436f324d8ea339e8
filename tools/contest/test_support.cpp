/*
 * Builds the on-disk fixtures of the contest tool's tests and runs the built tool on them. The
 * contest writer and the contestant writer derive file suffixes from the same test-number mapping,
 * so the outputs of one line up with the tests of the other. RunTool then starts the tool as a
 * separate process and folds its exit code and captured streams into a ToolRun.
 */
#include "tools/contest/test_support.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "testlib/file_names.h"
#include "tools/process/process.h"

namespace contest::fixtures {

namespace fs = std::filesystem;

// Looks at the path itself and does not follow a link, so a symbolic link whose target is missing
// still counts as existing.
bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

std::string PageWithParts(const std::string& output_dir) {
  std::vector<std::string> parts;
  for (const auto& entry : fs::directory_iterator(output_dir + "/standings.parts")) {
    parts.push_back(entry.path().string());
  }
  // The directory iterator promises no order. The sort compares text, so a part named 10 would
  // come before one named 2.
  std::sort(parts.begin(), parts.end());
  std::string page = ReadFile(output_dir + "/standings.html");
  for (const std::string& part : parts) page += ReadFile(part);
  return page;
}

std::string TimeRecord(int ticks, int status) {
  std::string record;
  // Lowest byte first, whatever the machine's own byte order: 300 ticks become the bytes 2C 01 00
  // 00, followed by the four of the status.
  for (std::int32_t value : {ticks, status}) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int byte = 0; byte < 4; ++byte) record += static_cast<char>((bits >> (8 * byte)) & 0xFF);
  }
  return record;
}

std::string CheckerPath(std::string_view checker) {
  return std::string(CONTEST_CHECKERS_DIR) + "/" + std::string(checker) + "/" +
         std::string(checker);
}

void WriteAnswersContest(const std::string& contest_dir, int tests) {
  std::string points;
  // Three tests give "1 1 1", with no space at either end.
  for (int t = 1; t <= tests; ++t) points += t == 1 ? "1" : " 1";
  WriteFile(contest_dir + "/verseny.dat",
            "1\r\nANSWERS\r\n5\r\n" + std::to_string(tests) + "\r\n1\r\n" + points + "\r\n");
  for (int t = 1; t <= tests; ++t) {
    std::string suffix(1, testlib::TestCharacter(static_cast<int>(t)));
    WriteFile(contest_dir + "/ANSWERS.be" + suffix, "two answers\r\n2\r\n");
    WriteFile(contest_dir + "/ANSWERS.ki" + suffix, "A\r\nB\r\n");
  }
  fs::create_symlink(CheckerPath("answers"), contest_dir + "/ANSWERS");
}

void WriteAnswersContestant(const std::string& work_dir, const std::vector<bool>& right) {
  WriteFile(work_dir + "/ANSWERS.exe", "");
  for (std::size_t t = 1; t <= right.size(); ++t) {
    std::string suffix(1, testlib::TestCharacter(static_cast<int>(t)));
    // The tick count is the test's own number, so each test's record differs.
    WriteFile(work_dir + "/ANSWERS.st" + suffix, TimeRecord(static_cast<int>(t)));
    WriteFile(work_dir + "/ANSWERS.ki" + suffix, right[t - 1] ? "A\r\nB\r\n" : "A\r\nC\r\n");
  }
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& cwd) {
  process::Launch launch;
  launch.argv = {CONTEST_TOOL};
  launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
  launch.work_dir = cwd;
  launch.errors = process::Sink::kCapture;
  // A tool that blocks, on a planted file say, fails its test rather than holding it.
  launch.timeout = kToolTimeLimit;
  process::Result result = process::RunProcess(launch);
  ToolRun run;
  // A tool ended by a signal also keeps the -1 that ToolRun starts with.
  if (result.end == process::Result::End::kExited) run.exit_code = result.exit_code;
  run.out = std::move(result.output);
  run.err = std::move(result.errors);
  if (result.end == process::Result::End::kTimedOut) {
    run.err += "(the test stopped the tool after " + std::to_string(kToolTimeLimit.count()) + " s)";
  }
  return run;
}

}  // namespace contest::fixtures
