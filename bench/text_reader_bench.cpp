// Throughput of the text reader's three streaming reads on files of many read blocks, so that
// tokens and lines cross block boundaries. Each benchmark checks what it read: wrong results
// make the program exit with 1, so the ctest run catches a reader that reads fast but wrong.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "testlib/io_error.h"
#include "testlib/text_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = 4 << 20;

bool wrong_results = false;

struct DataFile {
  fs::path path;
  std::uint64_t bytes = 0;
  std::int64_t items = 0;  // tokens or lines
  std::int64_t sum = 0;    // of the tokens' values, or of the lines' lengths
};

fs::path DataDirectory() {
  static const fs::path directory = [] {
    fs::path path = fs::temp_directory_path() / ("text-reader-bench-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return directory;
}

DataFile Write(const std::string& name, const std::string& bytes, std::int64_t items,
               std::int64_t sum) {
  DataFile file{DataDirectory() / name, bytes.size(), items, sum};
  std::ofstream(file.path, std::ios::binary) << bytes;
  return file;
}

// Slot values, route cities and quantities alike: signed 16-bit values, ten to a line.
const DataFile& Integers() {
  static const DataFile file = [] {
    std::mt19937_64 random(1);
    std::uniform_int_distribution<std::int32_t> value(-32768, 32767);
    std::string bytes;
    std::int64_t count = 0;
    std::int64_t sum = 0;
    while (bytes.size() < kFileBytes) {
      std::int32_t v = value(random);
      bytes += std::to_string(v);
      bytes += ++count % 10 == 0 ? "\r\n" : " ";
      sum += v;
    }
    return Write("integers", bytes, count, sum);
  }();
  return file;
}

// Answer-like lines of 0 to 80 bytes, blanks among them.
const DataFile& Lines() {
  static const DataFile file = [] {
    std::mt19937_64 random(2);
    std::uniform_int_distribution<int> length_of(0, 80);
    std::uniform_int_distribution<int> byte(' ', '~');
    std::string bytes;
    std::int64_t count = 0;
    std::int64_t sum = 0;
    while (bytes.size() < kFileBytes) {
      int length = length_of(random);
      for (int i = 0; i < length; ++i) bytes += static_cast<char>(byte(random));
      bytes += "\r\n";
      ++count;
      sum += length;
    }
    return Write("lines", bytes, count, sum);
  }();
  return file;
}

void Check(benchmark::State& state, bool right) {
  if (right && testlib::TakeIoResult() == 0) return;
  wrong_results = true;
  state.SkipWithError("the reader read something else than was written");
}

void Account(benchmark::State& state, const DataFile& data) {
  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(data.bytes);
  // Shown as MB=N/s: megabytes (10^6) per second.
  state.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_ReadInteger(benchmark::State& state) {
  const DataFile& data = Integers();
  testlib::TextFile file;
  for (auto _ : state) {
    testlib::OpenRead(file, data.path.string());
    std::int64_t sum = 0;
    for (std::int64_t n = 0; n < data.items; ++n) sum += testlib::ReadInteger(file);
    Check(state, sum == data.sum && testlib::SeekEnd(file));
    testlib::CloseText(file);
  }
  Account(state, data);
}
BENCHMARK(BM_ReadInteger);

void BM_ReadText(benchmark::State& state) {
  const DataFile& data = Lines();
  testlib::TextFile file;
  for (auto _ : state) {
    testlib::OpenRead(file, data.path.string());
    std::int64_t sum = 0;
    for (std::int64_t n = 0; n < data.items; ++n) {
      sum += static_cast<std::int64_t>(testlib::ReadText(file, 255).Length());
      testlib::SkipLine(file);
    }
    Check(state, sum == data.sum && testlib::AtEnd(file));
    testlib::CloseText(file);
  }
  Account(state, data);
}
BENCHMARK(BM_ReadText);

void BM_SkipLine(benchmark::State& state) {
  const DataFile& data = Lines();
  testlib::TextFile file;
  for (auto _ : state) {
    testlib::OpenRead(file, data.path.string());
    std::int64_t lines = 0;
    while (!testlib::AtEnd(file)) {
      testlib::SkipLine(file);
      ++lines;
    }
    Check(state, lines == data.items);
    testlib::CloseText(file);
  }
  Account(state, data);
}
BENCHMARK(BM_SkipLine);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(DataDirectory());
  return wrong_results ? 1 : 0;
}
