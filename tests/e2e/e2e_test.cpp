// Runs every case of every case file as a real process: the built checker installed in a fresh
// contest directory under the case's task name, started in a fresh working directory.
// With E2E_WINDOWS_CHECKERS set to the checkers directory of the "windows" build, the same
// cases run the Windows programs under Wine instead, started by their Windows paths. In a cross
// build (E2E_EMULATOR), the checkers run under the emulator that runs this program.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "case_file.h"
#include "case_files.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/shown_bytes.h"
#include "tools/process/process.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::ScratchDirectory;
using test_support::Shown;

constexpr int kTimeoutSeconds = 60;

std::vector<Case> LoadAllCases() {
  std::vector<Case> all;
  for (const CaseFile& file : kCaseFiles) {
    std::vector<Case> cases = ParseCaseFile(file.path, file.group);
    all.insert(all.end(), cases.begin(), cases.end());
  }
  return all;
}

void Create(const fs::path& path, const FileEntry& entry, const std::string& contest_dir) {
  fs::create_directories(path.parent_path());
  switch (entry.kind) {
    case FileEntry::Kind::kBytes:
      test_support::WriteFile(path, Substitute(entry.bytes, contest_dir));
      break;
    case FileEntry::Kind::kLink:
      fs::create_symlink(Substitute(entry.bytes, contest_dir), path);
      break;
    case FileEntry::Kind::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
      break;
    case FileEntry::Kind::kDirectory:
      fs::create_directory(path);
      break;
  }
  if (entry.read_only) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace | fs::perm_options::nofollow);
  }
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
  bool timed_out = false;
};

struct Command {
  std::string program;                 // a path, or a name looked up in the runner's own PATH
  std::vector<std::string> arguments;  // argv, argv[0] first
  std::vector<std::string> environment;
};

std::vector<std::string> Environment() {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    environment.emplace_back(*variable);
  }
  return environment;
}

// The runner's environment with `name` set to `value`.
std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value) {
  const std::string prefix = name + "=";
  std::vector<std::string> environment = Environment();
  std::erase_if(environment,
                [&](const std::string& variable) { return variable.starts_with(prefix); });
  environment.push_back(prefix + value);
  return environment;
}

Outcome RunProgram(Command command, const fs::path& work) {
  process::Launch launch;
  launch.program = std::move(command.program);
  launch.argv = std::move(command.arguments);
  launch.search_path = true;
  launch.environment = std::move(command.environment);
  launch.work_dir = work.string();
  launch.errors = process::Sink::kCapture;
  launch.timeout = std::chrono::seconds(kTimeoutSeconds);
  process::Result result = process::RunProcess(launch);
  Outcome outcome;
  outcome.exit_code = result.ShellStatus();
  outcome.timed_out = result.end == process::Result::End::kTimedOut;
  outcome.out = std::move(result.output);
  outcome.err = std::move(result.errors);
  return outcome;
}

// The command run under the build's emulator, if it has one, with the same argv[0] (qemu-user's
// -0): the bare start still looks the checker up in the PATH it is given.
Command Emulated(Command command) {
#ifdef E2E_EMULATOR
  std::vector<std::string> arguments;
  std::istringstream words(E2E_EMULATOR);
  for (std::string word; words >> word;) arguments.push_back(word);
  arguments.insert(arguments.end(), {"-0", command.arguments.front(), command.program});
  arguments.insert(arguments.end(), command.arguments.begin() + 1, command.arguments.end());
  command.program = arguments.front();
  command.arguments = std::move(arguments);
#endif
  return command;
}

// The checkers directory of the Windows build, or null for the POSIX run.
const char* WindowsCheckers() {
  const char* dir = std::getenv("E2E_WINDOWS_CHECKERS");
  return dir != nullptr && *dir != '\0' ? dir : nullptr;
}

// Runs a helper program with nothing on its standard files and returns its exit code.
// The Wine server it starts is left running.
int RunQuietly(std::vector<std::string> arguments) {
  process::Launch launch;
  launch.argv = std::move(arguments);
  launch.search_path = true;
  launch.output = process::Sink::kNull;
  launch.errors = process::Sink::kNull;
  launch.end_group_with_program = false;
  return process::RunProcess(launch).ShellStatus();
}

// Wine's loader must map its shared data at a fixed address, and without the preloader that
// Debian leaves out, a randomly placed heap now and then lies there: the program then never
// starts and wine exits 1. Starting wine with address randomization off makes the layout the
// same every time.
std::vector<std::string> WineCommand(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"setarch", "x86_64", "--addr-no-randomize", "wine"});
  return arguments;
}

// One Wine prefix serves the whole run: making one takes seconds. Its server is started first
// and kept until the end, with no standard files of a case: a server that a case's wine
// started would hold the case's output open after the program ended, and would set up its
// session anew for every case.
class WinePrefix : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(WindowsCheckers()))
        << "no Windows build in " << WindowsCheckers()
        << ": run `cmake --workflow --preset windows` first";
    prefix_.emplace("wine");
    ::setenv("WINEPREFIX", prefix_->Path().c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);  // no offer to install add-ons
    ASSERT_EQ(RunQuietly({"wineserver", "--persistent"}), 0) << "is Wine installed?";
    ASSERT_EQ(RunQuietly(WineCommand({"wineboot", "--init"})), 0);
  }
  void TearDown() override {
    RunQuietly({"wineserver", "--kill"});
    RunQuietly({"wineserver", "--wait"});
    prefix_.reset();
  }

 private:
  std::optional<ScratchDirectory> prefix_;
};

// Wine's drive Z: is the root of the POSIX tree.
std::string WindowsPath(const fs::path& path) {
  std::string windows = "Z:" + path.string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// Windows programs carry an extension: one is added where the install name has none, and
// the task name, cut from the name without its extension, stays the same.
std::string WindowsInstallName(const std::string& name) {
  bool has_extension = name.size() >= 4 && name[name.size() - 4] == '.';
  return has_extension ? name : name + ".EXE";
}

}  // namespace

// Test names and failures show where a case is written, not its bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.source;
}

namespace {

class EndToEnd : public ::testing::TestWithParam<Case> {
 protected:
  ScratchDirectory root_{"e2e"};
};

TEST_P(EndToEnd, Case) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.source);
  const char* windows_checkers = WindowsCheckers();
  if (windows_checkers != nullptr && c.posix_only) GTEST_SKIP() << "shows a POSIX-only behaviour";
  const fs::path contest = root_ / c.contest_path;
  const fs::path work = root_ / "work";
  fs::create_directories(contest);
  fs::create_directories(work);
  const std::string contest_dir = contest.string();
  for (const auto& [name, entry] : c.contest_files) Create(contest / name, entry, contest_dir);
  for (const auto& [name, entry] : c.work_files) Create(work / name, entry, contest_dir);
  Command command;
  std::string expected_contest_dir = contest_dir;
  if (windows_checkers != nullptr) {
    // Windows searches the working directory before PATH, where the contestant's program of
    // the same name lies: a bare name cannot start the checker there.
    ASSERT_FALSE(c.start_bare) << "a bare start has no Windows form: mark the case 'host posix'";
    const fs::path program = contest / WindowsInstallName(c.install_name);
    fs::copy_file(fs::path(windows_checkers) / c.checker / (c.checker + ".exe"), program);
    command = {"setarch", WineCommand({WindowsPath(program)}), Environment()};
    expected_contest_dir = WindowsPath(contest);
  } else {
    const fs::path program = contest / c.install_name;
    fs::create_symlink(fs::path(E2E_CHECKERS_DIR) / c.checker / c.checker, program);
    command = Emulated(
        c.start_bare ? Command{program, {c.install_name}, EnvironmentWith("PATH", contest_dir)}
                     : Command{program, {program}, EnvironmentWith("PATH", "/usr/bin:/bin")});
  }
  // A path in the expected bytes is the one the checker built: in the Wine run it ends with
  // the backslash.
  auto expected = [&](const std::string& text) {
    if (windows_checkers == nullptr) return Substitute(text, contest_dir);
    std::string windows_text = text;
    const std::string with_separator = "{contest}/";
    for (std::size_t at = windows_text.find(with_separator); at != std::string::npos;
         at = windows_text.find(with_separator, at)) {
      windows_text[at + with_separator.size() - 1] = '\\';
    }
    return Substitute(windows_text, expected_contest_dir);
  };
  const std::set<std::string> before = Listing(work);

  Outcome outcome = RunProgram(std::move(command), work);

  ASSERT_FALSE(outcome.timed_out) << "no end within " << kTimeoutSeconds << " s";
  EXPECT_EQ(outcome.exit_code, c.exit_code) << "stderr: " << outcome.err;
  EXPECT_EQ(Shown(outcome.out), Shown(expected(c.expected_stdout)));
  std::set<std::string> allowed = before;
  for (const auto& [name, bytes] : c.expected_files) {
    allowed.insert(name);
    const fs::path path = work / name;
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << name << " is no regular file";
    EXPECT_EQ(Shown(ReadFile(path)), Shown(expected(bytes))) << name;
  }
  for (const std::string& name : c.absent_files) {
    allowed.erase(name);
    EXPECT_FALSE(fs::exists(fs::symlink_status(work / name))) << name << " exists";
  }
  for (const std::string& name : Listing(work)) {
    EXPECT_TRUE(allowed.count(name)) << "unexpected file left in the working directory: " << name;
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string stem = info.param.group + "_" + info.param.name;
  for (char& c : stem) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return stem;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(LoadAllCases()), CaseName);

::testing::Environment* const kWinePrefix =
    WindowsCheckers() != nullptr ? ::testing::AddGlobalTestEnvironment(new WinePrefix) : nullptr;

}  // namespace
}  // namespace e2e
