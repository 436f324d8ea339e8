// The cost of starting a program from a parent the size of the jury's tool grading a large
// contest: by default 300 MiB of touched heap and 15 threads. Each benchmark starts /bin/true
// and waits for it, alone and from 15 threads at once: by fork and exec, as the process module
// used to; by the C library's posix_spawn; and by the process module's RunProcess, whose child
// shares the parent's memory. A fork copies the parent's page tables, so its cost grows with
// what the parent holds. A start that does not end with exit code 0 makes the program exit
// with 1.
//   bench_process_start [--parent_heap_mib=N] [--parent_threads=N] [benchmark options]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "tools/process/process.h"

extern char** environ;

namespace {

constexpr const char* kProgram = "/bin/true";
// exec's argument vector is of char*, which a string literal is not.
char program_name[] = "/bin/true";
constexpr int kStarters = 15;

std::atomic<bool> wrong_results{false};

void Check(benchmark::State& state, bool right) {
  if (right) return;
  wrong_results = true;
  state.SkipWithError("/bin/true did not exit with 0");
}

bool ExitedWell(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ByFork() {
  char* argv[] = {program_name, nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    ::execve(kProgram, argv, environ);
    ::_exit(127);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && ExitedWell(status);
}

bool ByPosixSpawn() {
  char* argv[] = {program_name, nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, kProgram, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return ::waitpid(child, &status, 0) == child && ExitedWell(status);
}

bool ByRunProcess() {
  process::Launch launch;
  launch.argv = {kProgram};
  launch.output = process::Sink::kNull;
  launch.errors = process::Sink::kNull;
  return process::RunProcess(launch).Succeeded();
}

template <bool (*Start)()>
void BM_Start(benchmark::State& state) {
  for (auto _ : state) Check(state, Start());
  state.SetItemsProcessed(state.iterations());
}

void Register(const char* name, void (*benchmark)(benchmark::State&)) {
  for (const int starters : {1, kStarters}) {
    benchmark::RegisterBenchmark(name, benchmark)
        ->Threads(starters)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
}

// What the parent holds while the benchmarks run: touched heap, and threads that wait.
class ParentLoad {
 public:
  ParentLoad(std::size_t heap_mib, int threads) : heap_(heap_mib << 20, 1) {
    for (int i = 1; i < threads; ++i) {
      waiting_.emplace_back([this] {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return end_; });
      });
    }
  }
  ParentLoad(const ParentLoad&) = delete;
  ParentLoad& operator=(const ParentLoad&) = delete;
  ~ParentLoad() {
    {
      std::lock_guard lock(mutex_);
      end_ = true;
    }
    ended_.notify_all();
    for (std::thread& thread : waiting_) thread.join();
  }

 private:
  std::vector<char> heap_;
  std::vector<std::thread> waiting_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool end_ = false;
};

// Takes --NAME=N out of the arguments into `value`; false when it is given but is no number.
bool TakeOption(int& argc, char** argv, std::string_view name, std::size_t& value) {
  bool valid = true;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.size() > name.size() + 3 && argument.substr(0, 2) == "--" &&
        argument.substr(2, name.size()) == name && argument[name.size() + 2] == '=') {
      const std::string_view number = argument.substr(name.size() + 3);
      const auto [end, error] =
          std::from_chars(number.data(), number.data() + number.size(), value);
      valid = valid && error == std::errc() && end == number.data() + number.size();
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return valid;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t heap_mib = 300;
  std::size_t threads = kStarters;
  if (!TakeOption(argc, argv, "parent_heap_mib", heap_mib) ||
      !TakeOption(argc, argv, "parent_threads", threads)) {
    std::fprintf(stderr, "--parent_heap_mib and --parent_threads take a number\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  Register("fork_exec", BM_Start<ByFork>);
  Register("posix_spawn", BM_Start<ByPosixSpawn>);
  Register("RunProcess", BM_Start<ByRunProcess>);
  {
    ParentLoad load(heap_mib, static_cast<int>(threads));
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return wrong_results ? 1 : 0;
}
