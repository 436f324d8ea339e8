// Runs every case of cases/*.cases as a real process: the built checker installed in a fresh
// contest directory under the case's task name, started in a fresh working directory.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "case_file.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutSeconds = 60;

std::vector<Case> LoadAllCases() {
  std::vector<std::string> paths;
  for (const auto& entry : fs::directory_iterator(E2E_CASES_DIR)) {
    if (entry.path().extension() == ".cases") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Case> all;
  for (const std::string& path : paths) {
    std::vector<Case> cases = ParseCaseFile(path);
    all.insert(all.end(), cases.begin(), cases.end());
  }
  return all;
}

// Bytes as a C-like literal, so a failure shows CR, LF and code-page bytes plainly.
std::string Shown(const std::string& bytes) {
  std::string shown = "\"";
  for (unsigned char c : bytes) {
    if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n\"\n\"";
    else if (c == '"' || c == '\\') shown += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else shown += static_cast<char>(c);
  }
  return shown + "\"";
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Create(const fs::path& path, const FileSpec& entry, const std::string& contest_dir) {
  fs::create_directories(path.parent_path());
  switch (entry.kind) {
    case FileSpec::Kind::kBytes: {
      std::ofstream out(path, std::ios::binary);
      out << Substitute(entry.bytes, contest_dir);
      break;
    }
    case FileSpec::Kind::kLink:
      fs::create_symlink(Substitute(entry.bytes, contest_dir), path);
      break;
    case FileSpec::Kind::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
      break;
    case FileSpec::Kind::kDirectory:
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

Outcome RunProgram(const std::string& program, const std::string& argv0, const fs::path& work,
            const std::string& path_variable) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "PATH=", 5) != 0) environment.emplace_back(*variable);
  }
  environment.push_back("PATH=" + path_variable);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string arg0 = argv0;
  char* argv[] = {arg0.data(), nullptr};

  pid_t child = ::fork();
  if (child == 0) {
    int null_input = ::open("/dev/null", O_RDONLY);
    ::dup2(null_input, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    if (::chdir(work.c_str()) != 0) ::_exit(250);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(251);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  Outcome outcome;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_pipes = 2;
  while (open_pipes > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timed_out = true;
      ::kill(child, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        (i == 0 ? outcome.out : outcome.err).append(chunk, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace

// Test names and failures show where a case is written, not its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.source; }

namespace {

class EndToEnd : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/grading-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // Read-only files and directories must not keep the tree from being removed.
    ::nftw(
        root_.c_str(),
        [](const char* path, const struct stat*, int type, FTW*) {
          if (type == FTW_D || type == FTW_F) ::chmod(path, 0755);
          return 0;
        },
        16, FTW_PHYS);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

TEST_P(EndToEnd, Case) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.source);
  const fs::path contest = root_ / c.contest_path;
  const fs::path work = root_ / "work";
  fs::create_directories(contest);
  fs::create_directories(work);
  const std::string contest_dir = contest.string();
  for (const auto& [name, entry] : c.contest_files) Create(contest / name, entry, contest_dir);
  for (const auto& [name, entry] : c.work_files) Create(work / name, entry, contest_dir);
  const fs::path program = contest / c.install_name;
  fs::create_symlink(fs::path(E2E_CHECKERS_DIR) / c.checker / c.checker, program);
  const std::set<std::string> before = Listing(work);

  Outcome outcome = c.start_bare ? RunProgram(program.string(), c.install_name, work, contest_dir)
                                 : RunProgram(program.string(), program.string(), work, "/usr/bin:/bin");

  ASSERT_FALSE(outcome.timed_out) << "no end within " << kTimeoutSeconds << " s";
  EXPECT_EQ(outcome.exit_code, c.exit_code) << "stderr: " << outcome.err;
  EXPECT_EQ(Shown(outcome.out), Shown(Substitute(c.expected_stdout, contest_dir)));
  std::set<std::string> allowed = before;
  for (const auto& [name, bytes] : c.expected_files) {
    allowed.insert(name);
    const fs::path path = work / name;
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << name << " is no regular file";
    EXPECT_EQ(Shown(ReadWholeFile(path)), Shown(Substitute(bytes, contest_dir))) << name;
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

}  // namespace
}  // namespace e2e
