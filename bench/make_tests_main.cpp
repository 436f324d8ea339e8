// Writes the benchmark's contests: bench_make_tests OUTPUT_DIR [SIZE_FACTOR]. The factor (0 to 1,
// default 1) shrinks the large tests from ten million boxes, route cities and quantities.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/bench_tests.h"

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
      std::printf("%s: %s\n", test.name.c_str(), test.contest_dir.parent_path().c_str());
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
