// The benchmark driver: writes the large tests, then runs each checker and the two floors (the
// integer-summing parser and the plain read loop) on the same files in turn, and prints their
// median wall times, the checker's ratio to each and the peak resident memory of each child.
// Every checker run must leave the grade file of a fully correct answer, and the parser must
// give the sums the text reader gives; any other outcome fails the run. Timings are only
// printed, never judged.
//
//   bench_run --data DIR [--size-factor F] [--runs N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_tests.h"
#include "tools/process/process.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exit_code = -1;  // -1 when a signal ended the child or it did not start
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time, which a loaded machine disturbs less
  long peak_kib = 0;
};

// Runs `program` with `args` in `directory`, its two output streams in `console`. The driver
// stays small, since a child's peak counts what it shares with its parent before the exec.
Outcome Run(const fs::path& program, const std::vector<std::string>& args,
            const fs::path& directory, const fs::path& console) {
  process::Launch launch;
  launch.argv = {program.string()};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.work_dir = directory.string();
  launch.output = process::Sink::kFile;
  launch.output_file = console.string();
  process::Result result = process::RunProcess(launch);
  Outcome outcome;
  outcome.seconds = std::chrono::duration<double>(result.wall).count();
  outcome.cpu_seconds = static_cast<double>(result.cpu_microseconds) / 1e6;
  outcome.exit_code = result.end == process::Result::End::kExited ? result.exit_code : -1;
  outcome.peak_kib = result.peak_rss_kib;
  return outcome;
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Measured {
  std::vector<double> checker_seconds;
  std::vector<double> floor_seconds;
  std::vector<double> read_seconds;
  std::vector<double> checker_cpu_seconds;
  std::vector<double> floor_cpu_seconds;
  long checker_peak_kib = 0;
  long floor_peak_kib = 0;
};

class Bench {
 public:
  explicit Bench(fs::path floor_program) : floor_program_(std::move(floor_program)) {}

  bool Failed() const { return failed_; }

  // One run of the checker, judged by its exit code, its console and its grade file.
  Outcome RunChecker(const bench::BenchTest& test) {
    fs::path grade_file = test.work_dir / (test.task + ".grd");
    fs::path console = test.work_dir.parent_path() / "checker-console";
    fs::remove(grade_file);
    Outcome outcome = Run(test.contest_dir / test.task, {}, test.work_dir, console);
    std::string printed = ReadWholeFile(console);
    if (outcome.exit_code != 0 || !printed.empty() ||
        ReadWholeFile(grade_file) != test.expected_grade) {
      Fail(test, "the checker exited with " + std::to_string(outcome.exit_code) +
                     " and did not grade the answer correct; console: " + printed +
                     "; grade file: " + ReadWholeFile(grade_file));
    }
    return outcome;
  }

  // The line the floor must print for each file: its bytes and the sum of its integers, which
  // must be the sum the text reader gave when the tests were written, where the file holds
  // nothing but integers.
  void ExpectSums(const bench::BenchTest& test) {
    expected_sums_.clear();
    expected_reads_.clear();
    std::istringstream sums(ReadWholeFile(bench::ReaderSumsFile(test)));
    for (const fs::path& file : test.read_files) {
      const std::string bytes = std::to_string(fs::file_size(file));
      expected_reads_ += bytes + " 0\n";
      std::string sum;
      if (!std::getline(sums, sum)) Fail(test, "no reader sum for " + file.string());
      expected_sums_.push_back(bytes + " " + (sum == "-" ? "" : sum + "\n"));
    }
  }

  // One run of the parser floor, which must have read every byte of the checker's files and
  // summed their integers as the reader does.
  Outcome RunFloor(const bench::BenchTest& test) {
    fs::path console = test.work_dir.parent_path() / "floor-console";
    Outcome outcome = Run(floor_program_, FileArguments(test), test.work_dir, console);
    std::string printed = ReadWholeFile(console);
    std::size_t at = 0;
    bool agrees = outcome.exit_code == 0;
    for (const std::string& expected : expected_sums_) {
      agrees = agrees && printed.compare(at, expected.size(), expected) == 0;
      at = printed.find('\n', at);
      at = at == std::string::npos ? printed.size() : at + 1;
    }
    if (!agrees || at != printed.size()) {
      Fail(test, "the floor did not give the bytes and sums of the reader: " + printed);
    }
    return outcome;
  }

  // One run of the read loop, which must have read every byte.
  Outcome RunReadLoop(const bench::BenchTest& test) {
    std::vector<std::string> args = FileArguments(test);
    args.insert(args.begin(), "--read-only");
    fs::path console = test.work_dir.parent_path() / "read-console";
    Outcome outcome = Run(floor_program_, args, test.work_dir, console);
    if (outcome.exit_code != 0 || ReadWholeFile(console) != expected_reads_) {
      Fail(test, "the read loop did not read every byte: " + ReadWholeFile(console));
    }
    return outcome;
  }

  // The peak of a child that reads nothing: no child can show less.
  long PeakFloorKib() {
    fs::path console = fs::temp_directory_path() / ("bench-floor-" + std::to_string(::getpid()));
    Outcome outcome = Run(floor_program_, {}, ".", console);
    fs::remove(console);
    return outcome.peak_kib;
  }

 private:
  static std::vector<std::string> FileArguments(const bench::BenchTest& test) {
    std::vector<std::string> files;
    for (const fs::path& file : test.read_files) files.push_back(file.string());
    return files;
  }

  void Fail(const bench::BenchTest& test, const std::string& why) {
    std::fprintf(stderr, "FAILED %s: %s\n", test.name.c_str(), why.c_str());
    failed_ = true;
  }

  fs::path floor_program_;
  std::vector<std::string> expected_sums_;  // one line's start, or all of it, for each file
  std::string expected_reads_;
  bool failed_ = false;
};

// Checker and floors take turns, so a change in the machine's speed during the run falls on
// all; a first unmeasured round brings the files into the page cache.
Measured Measure(Bench& bench, const bench::BenchTest& test, int runs) {
  Measured measured;
  bench.ExpectSums(test);
  bench.RunChecker(test);
  bench.RunFloor(test);
  bench.RunReadLoop(test);
  for (int run = 0; run < runs; ++run) {
    Outcome checker = bench.RunChecker(test);
    Outcome floor = bench.RunFloor(test);
    Outcome read = bench.RunReadLoop(test);
    measured.checker_seconds.push_back(checker.seconds);
    measured.floor_seconds.push_back(floor.seconds);
    measured.read_seconds.push_back(read.seconds);
    measured.checker_cpu_seconds.push_back(checker.cpu_seconds);
    measured.floor_cpu_seconds.push_back(floor.cpu_seconds);
    measured.checker_peak_kib = std::max(measured.checker_peak_kib, checker.peak_kib);
    measured.floor_peak_kib = std::max(measured.floor_peak_kib, floor.peak_kib);
  }
  return measured;
}

[[noreturn]] void Usage(const char* program) {
  std::fprintf(stderr, "usage: %s --data DIR [--size-factor F] [--runs N]\n", program);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path data;
  double size_factor = 1.0;
  std::string argv_size_factor = "1";
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 == argc) Usage(argv[0]);
    const char* value = argv[++i];
    if (arg == "--data") {
      data = value;
    } else if (arg == "--size-factor") {
      size_factor = std::atof(value);
      argv_size_factor = value;
    } else if (arg == "--runs") {
      runs = std::atoi(value);
    } else {
      Usage(argv[0]);
    }
  }
  if (data.empty() || !(size_factor > 0 && size_factor <= 1) || runs < 1) Usage(argv[0]);

  // Written by a child, so that none of the writing's memory stays with the driver.
  data = fs::absolute(data);
  fs::create_directories(data);
  Outcome written = Run(BENCH_MAKE_TESTS_PROGRAM, {data.string(), argv_size_factor}, data,
                        data / "make-tests-console");
  if (written.exit_code != 0) {
    std::fprintf(stderr, "writing the tests failed:\n%s",
                 ReadWholeFile(data / "make-tests-console").c_str());
    return 1;
  }
  std::vector<bench::BenchTest> tests = bench::DescribeTests(data, size_factor);

  Bench bench(BENCH_FLOOR_PROGRAM);
  std::printf("%d runs each, medians; a child's peak cannot show below %ld KiB here\n\n", runs,
              bench.PeakFloorKib());
  std::printf("%-10s %10s %8s %11s %9s %8s %8s %8s %8s %8s %12s %10s\n", "test", "count", "data MB",
              "checker ms", "parser ms", "read ms", "/parser", "/read", "cpu ms", "cpu /p",
              "checker KiB", "floor KiB");
  // The memory target: the boxes are streamed, so ten million take no more than ten.
  const bench::BenchTest* large_boxes = nullptr;
  long peak_of_large_boxes = 0;
  long peak_of_small_boxes = 0;
  for (const bench::BenchTest& test : tests) {
    std::uintmax_t bytes = 0;
    for (const fs::path& file : test.read_files) bytes += fs::file_size(file);
    Measured measured = Measure(bench, test, runs);
    double checker = Median(measured.checker_seconds);
    double floor = Median(measured.floor_seconds);
    double read = Median(measured.read_seconds);
    double checker_cpu = Median(measured.checker_cpu_seconds);
    double floor_cpu = Median(measured.floor_cpu_seconds);
    std::printf("%-10s %10lld %8.1f %11.1f %9.1f %8.1f %8.2f %8.2f %8.1f %8.2f %12ld %10ld\n",
                test.name.c_str(), static_cast<long long>(test.count),
                static_cast<double>(bytes) / 1e6, checker * 1e3, floor * 1e3, read * 1e3,
                checker / floor, checker / read, checker_cpu * 1e3, checker_cpu / floor_cpu,
                measured.checker_peak_kib, measured.floor_peak_kib);
    if (test.name == "boxes") {
      large_boxes = &test;
      peak_of_large_boxes = measured.checker_peak_kib;
    }
    if (test.name == "boxes-10") peak_of_small_boxes = measured.checker_peak_kib;
    std::fflush(stdout);
  }
  std::printf("\nboxes peak: %ld KiB for %lld boxes, %ld KiB for 10 boxes, difference %+ld KiB\n",
              peak_of_large_boxes, static_cast<long long>(large_boxes->count), peak_of_small_boxes,
              peak_of_large_boxes - peak_of_small_boxes);
  return bench.Failed() ? 1 : 0;
}
