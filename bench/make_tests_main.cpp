// Writes the benchmark's contests: bench_make_tests OUTPUT_DIR [SIZE_FACTOR]. The factor (0 to 1,
// default 1) shrinks the large tests from ten million boxes, route cities and quantities. Then
// it reads the integer files back with the checkers' text reader and writes their sums, which
// the driver holds the floor to.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/bench_tests.h"
#include "testlib/io_error.h"
#include "testlib/text_reader.h"

namespace {

std::string ReaderSum(const std::filesystem::path& path) {
  static testlib::TextFile file;  // its block would double the stack
  testlib::OpenRead(file, path.string());
  std::uint64_t sum = 0;
  while (!testlib::IoErrorPending() && !testlib::SeekEnd(file)) {
    sum += static_cast<std::uint64_t>(std::int64_t{testlib::ReadInteger(file)});
  }
  testlib::CloseText(file);
  if (testlib::TakeIoResult() != 0) {
    throw std::runtime_error("the text reader cannot read " + path.string() + " as integers");
  }
  return std::to_string(static_cast<std::int64_t>(sum));
}

void WriteReaderSums(const bench::BenchTest& test) {
  std::ofstream sums(bench::ReaderSumsFile(test), std::ios::binary);
  for (const std::filesystem::path& file : test.read_files) {
    const bool integers = std::find(test.integer_files.begin(), test.integer_files.end(), file) !=
                          test.integer_files.end();
    sums << (integers ? ReaderSum(file) : "-") << "\n";
  }
  if (!sums.flush())
    throw std::runtime_error("cannot write " + bench::ReaderSumsFile(test).string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [SIZE_FACTOR]\n", argv[0]);
    return 2;
  }
  double size_factor = argc == 3 ? std::atof(argv[2]) : 1.0;
  if (!(size_factor > 0 && size_factor <= 1)) {
    std::fprintf(stderr, "the size factor lies in (0, 1]\n");
    return 2;
  }
  try {
    for (const bench::BenchTest& test : bench::DescribeTests(argv[1], size_factor)) {
      bench::WriteTest(test);
      WriteReaderSums(test);
      std::printf("%s: %s\n", test.name.c_str(), test.contest_dir.parent_path().c_str());
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
