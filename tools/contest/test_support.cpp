#include "tools/contest/test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "testlib/file_names.h"

namespace contest::testing {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

std::string TimeRecord(int ticks, int status) {
  std::string record;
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
    WriteFile(work_dir + "/ANSWERS.st" + suffix, TimeRecord(static_cast<int>(t)));
    WriteFile(work_dir + "/ANSWERS.ki" + suffix, right[t - 1] ? "A\r\nB\r\n" : "A\r\nC\r\n");
  }
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& cwd) {
  TempDir capture;
  const std::string out_path = capture / "out";
  const std::string err_path = capture / "err";
  std::vector<std::string> words = {CONTEST_TOOL};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child == 0) {
    int null_input = ::open("/dev/null", O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null_input < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(250);
    ::dup2(null_input, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(251);
  }
  ToolRun run;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  }
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  return run;
}

}  // namespace contest::testing
